#pragma once
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/lease/presentation/AmountFormatter.h"
#include "features/payments/presentation/PaymentRow.h"

namespace tenvora {

class LeaseBloc;
class PaymentRecorder;
class SheetPaymentPrompts;
struct DueEntry;

// A copy of the agreement with the new rent (or months), sent as the lease update the terms editor asks for.
UpdateLeaseEvent updateRentPrice(const ContractModel& contract, const AgreementModel& agreement, double value);
UpdateLeaseEvent updatePaymentCycle(const ContractModel& contract, const AgreementModel& agreement, std::int64_t value);

// The payments panel of an open contract on the ledger: its payment terms (rent and months, each editable)
// and the record action. Recording asks for the date and hands it to `onRecordWithDate`; the owner (the
// contract history page) decides what is recorded.
//
//   auto* panel = new ContractPaymentsPanel({.payments = row.payments, .agreement = agreement,
//       .startDate = row.startDate, .contract = contract,
//       .onRecordWithDate = [page, contract, agreement](const DateTime& d) { page->recordPaymentOnDate(...); },
//       .onRentPriceChanged = [bloc, contract, agreement](double v) { bloc->add(updateRentPrice(contract, agreement, v)); },
//       .onPaymentCycleChanged = ..., .leaseBloc = bloc});
//   table.onRecordPayment = [panel = QPointer(panel)] { if (panel) panel->onRecordPayment(); };
class ContractPaymentsPanel : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<PaymentModel> payments{};
    std::function<void(const DateTime&)> onRecordWithDate{};
    AgreementModel agreement{};
    std::function<void(double)> onRentPriceChanged{};
    std::function<void(std::int64_t)> onPaymentCycleChanged{};
    bool showTerms = true;
    DateTime startDate{};
    ContractModel contract{};
    std::shared_ptr<LeaseBloc> leaseBloc{};  // the confirmation's busy state; may be null
    // The payments already due, offered before a single recording: calls `single` to go on to the date, or
    // `ended` when the offer recorded them at once or was dismissed (unset: straight on).
    std::function<void(QWidget* context, std::function<void()> single, std::function<void()> ended)>
        recordPastPayments{};
    // The contract's paid months cover its duration (unset: a notice).
    std::function<void(QWidget* context, const DueEntry&)> onContractCompleted{};
    QWidget* termsCard = nullptr;  // replaces the built-in terms row; the panel takes ownership
    AmountFormatter formatAmount{};
    EditValueOpener editValue{};
    std::shared_ptr<Clock> clock{};
  };

  explicit ContractPaymentsPanel(Options options, QWidget* parent = nullptr);
  ~ContractPaymentsPanel() override;

  // The table's record action: completed contracts get the completion step; a request while one runs waits
  // for it to end.
  void onRecordPayment();
  // Whether the contract counts as fully paid (its dated payments cover it).
  bool isContractFullyPaid() const;
  // New payments after a reload.
  void setPayments(std::vector<PaymentModel> payments);
  // The date sheet with the panel's due entry; the chosen date goes to onRecordWithDate.
  void startRecordPayment();

  QCoro::Task<> editRentPrice();
  QCoro::Task<> editPaymentCycle();

 private:
  void finishAction();
  QCoro::Task<> refreshRent();

  Options o_;
  std::unique_ptr<SheetPaymentPrompts> prompts_;
  std::unique_ptr<PaymentRecorder> recorder_;
  bool busy_ = false;
  std::deque<std::function<void()>> pending_;
  class CraftedButton* rentCell_ = nullptr;
  class CraftedButton* cycleCell_ = nullptr;
};

}  // namespace tenvora
