#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/payments/presentation/PaymentRow.h"

namespace tenvora {

class LazyRows;

// The closing line of a contract's table: fully paid and open asks for an action; otherwise terminated
// (short, or paid more than one month over) or finished.
enum class ContractBannerKind { actionRequired, terminatedOn, finishedOn };
ContractBannerKind contractBannerKind(bool open, int durationMonths, std::int64_t paidMonths, bool forcedActionRequired);

// The captions over a payments table: date, amount, cycle (56 wide), status.
class PaymentTableHeader : public QWidget {
  Q_OBJECT
 public:
  explicit PaymentTableHeader(bool rowsFollow, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool rowsFollow_ = true;
};

class ContractStatusBanner : public QWidget {
  Q_OBJECT
 public:
  ContractStatusBanner(ContractBannerKind kind, std::optional<DateTime> endedOn, QWidget* parent = nullptr);
  ContractBannerKind kind() const { return kind_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ContractBannerKind kind_;
};

// The rows a contract's table shows: every row of an open contract, only the paid ones once it has ended.
std::vector<PaymentModel> shownPaymentRows(const ContractModel& contract, const std::vector<PaymentModel>& rows);

// One contract's payment rows (as the contract history page builds them: recorded payments and, for an open
// contract, the expected slots), with the record footer or the contract's closing banner.
//
//   new PaymentsTable({.rows = buildContractPaymentRows(...), .contract = contract,
//                      .onUpdateDate = ..., .onChangeAmount = ..., .onChangeCycles = ..., .onDelete = ...,
//                      .isOpen = !contract.contractEndedOn, .onRecordPayment = [panel] { panel->onRecordPayment(); }});
class PaymentsTable : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<PaymentModel> rows{};
    ContractModel contract{};
    std::optional<int> cornerRadius{};  // none: the default rounding (open); 0 for a closed contract
    std::optional<int> lastPaidIndex{};  // none: computed from the shown rows
    std::function<void(const PaymentModel&)> onUpdateDate{};
    std::function<void(const std::string& paymentId, double amount)> onChangeAmount{};
    std::function<void(const std::string& paymentId, std::int64_t cycles)> onChangeCycles{};
    std::function<void(const std::string& paymentId)> onDelete{};
    bool isOpen = true;
    std::function<void()> onRecordPayment{};  // set only for an open contract with an id
    AmountFormatter formatAmount{};
    EditValueOpener editValue{};
    std::function<void()> reloadLedger{};  // after a saved amount or months edit
    std::shared_ptr<Clock> clock{};
  };

  explicit PaymentsTable(Options options, QWidget* parent = nullptr);

  const std::vector<PaymentModel>& shownRows() const { return shown_; }
  // The rows built now (those near the view), in order; a row's index is its place in shownRows().
  std::vector<PaymentRow*> rowViews() const;
  PaymentRow* rowView(int index) const;  // null while not built
  LazyRows* rowColumn() const { return rows_; }
  int lastPaidIndex() const { return lastPaid_; }
  bool fullyPaid() const { return fullyPaid_; }
  // The closing banner; null when the record footer shows.
  ContractStatusBanner* banner() const { return banner_; }
  QWidget* recordFooter() const { return footer_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PaymentRow* buildRow(int index) const;

  Options o_;
  std::vector<PaymentModel> shown_;
  std::vector<std::int64_t> cyclesBefore_;  // by shown row: the months of the rows before it
  LazyRows* rows_ = nullptr;
  int lastPaid_ = -1;
  bool fullyPaid_ = false;
  ContractStatusBanner* banner_ = nullptr;
  QWidget* footer_ = nullptr;
};

}  // namespace tenvora
