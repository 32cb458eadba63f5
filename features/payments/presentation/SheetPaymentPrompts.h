#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Clock.h"
#include "features/lease/presentation/AmountFormatter.h"
#include "features/payments/domain/PaymentRecorder.h"

namespace tenvora {

class LeaseBloc;

// The recording flow's sheets over a screen: the date sheet, the adjustment sheet, the confirmation sheet
// (busy while the lease holder is), the completed-contract step and the wait toast. Nothing opens once the
// screen is gone.
class SheetPaymentPrompts final : public PaymentPrompts {
 public:
  struct Options {
    QWidget* context = nullptr;
    std::shared_ptr<LeaseBloc> leaseBloc{};  // the confirmation follows its loading state; null: never busy
    // The contract's paid months cover its duration (the completion options plug in here); unset: a notice.
    std::function<void(QWidget* context, const DueEntry&)> onCompleted{};
    AmountFormatter formatAmount{};
    std::shared_ptr<Clock> clock{};
  };

  explicit SheetPaymentPrompts(Options options);

  void chooseDate(const DateTime& dueDate, std::function<void(std::optional<DateTime>)> done) override;
  void adjust(const AdjustmentOffer& offer, std::function<void(std::optional<AdjustmentAnswer>)> done) override;
  void confirm(const ConfirmationInfo& info, std::function<void(bool)> done) override;
  void completed(const DueEntry& entry) override;
  void warn(const QString& title, const QString& description) override;

 private:
  QPointer<QWidget> context_;
  Options o_;
};

}  // namespace tenvora
