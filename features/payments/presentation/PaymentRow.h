#pragma once
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Clock.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/AmountFormatter.h"
#include "features/payments/presentation/PaymentColumns.h"

namespace tenvora {

class CraftedButton;
class TextView;

inline constexpr std::chrono::milliseconds kLedgerReloadAfterEdit{300};
// Every row of a payments table is this high, so a long table is laid out without measuring its rows.
inline constexpr int kPaymentRowHeight = 44;

// Opens the one-field edit dialog (title key, prefilled text); none when it was not saved.
using EditValueOpener = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString titleKey, QString initial)>;

// One payment row of a contract's table: a paid payment with in-place edits of its date, amount and months
// (the last paid one also deletable), or an expected payment with its due chip.
class PaymentRow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    PaymentModel payment{};
    DateTime dueDate{};  // the start of the cycle the row stands for
    int index = 0;
    int lastPaidIndex = -1;
    std::function<void(const PaymentModel&)> onUpdateDate{};  // a copy carrying the new actualPayedDate
    std::function<void(const std::string& paymentId, double amount)> onChangeAmount{};
    std::function<void(const std::string& paymentId, std::int64_t cycles)> onChangeCycles{};
    std::function<void(const std::string& paymentId)> onDelete{};
    AmountFormatter formatAmount{};     // the display currency; required
    EditValueOpener editValue{};        // unset: the built-in one-field dialog
    std::function<void()> reloadLedger{};  // 300 ms after a saved edit, while the row is shown
    std::shared_ptr<Clock> clock{};     // null: the system clock
  };

  explicit PaymentRow(Options options, QWidget* parent = nullptr);

  // A new payment for the row: the amount text is computed again when the amount changed.
  void setPayment(const PaymentModel& payment);
  bool isPaid() const { return o_.payment.actualPayedDate.has_value(); }
  QString amountText() const;
  QWidget* statusChip() const { return status_; }

  // The cell actions, as a tap runs them.
  QCoro::Task<> editAmount();
  QCoro::Task<> editCycles();
  void pickDate(const DateTime& picked);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void build();
  QCoro::Task<> refreshAmount();
  void scheduleReload();

  Options o_;
  std::optional<QString> amount_;  // none while pending
  bool amountFailed_ = false;
  TextView* amountView_ = nullptr;
  CraftedButton* amountButton_ = nullptr;
  QWidget* status_ = nullptr;
  int amountGeneration_ = 0;
};

}  // namespace tenvora
