#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/payments/domain/DueEntry.h"
#include "features/payments/domain/PaymentActionLock.h"

namespace tenvora {

// What the adjustment sheet offers for a cycle cut short by the contract's end.
struct AdjustmentOffer {
  std::int64_t adjustedMonths = 0;
  std::int64_t standardMonths = 1;
  double standardAmount = 0.0;
  double adjustedAmount = 0.0;
  std::string breakdown;
  QString amountText;  // the field's prefill: the exact amount in the base currency
  QString monthsText;
};
struct AdjustmentAnswer {
  QString amountText;
  QString monthsText;
};
// The final confirmation after an adjustment.
struct ConfirmationInfo {
  std::int64_t cycleCount = 0;
  QString amountText;
  std::optional<std::string> durationBreakdown;
};

// The sheets and messages a recording passes through. Each answer arrives through its callback; an empty answer
// (dismissed) ends the flow with nothing recorded.
class PaymentPrompts {
 public:
  virtual ~PaymentPrompts() = default;
  virtual void chooseDate(const DateTime& dueDate, std::function<void(std::optional<DateTime>)> done) = 0;
  virtual void adjust(const AdjustmentOffer& offer, std::function<void(std::optional<AdjustmentAnswer>)> done) = 0;
  virtual void confirm(const ConfirmationInfo& info, std::function<void(bool)> done) = 0;
  // The contract's paid months already cover its duration.
  virtual void completed(const DueEntry& entry) = 0;
  virtual void warn(const QString& title, const QString& description) = 0;
};

// The recording flow one screen carries: its own lock and the contracts it is recording. Callbacks that arrive
// after the recorder is gone do nothing.
class PaymentRecorder {
 public:
  using Dispatch = std::function<void(LeaseEvent)>;

  PaymentRecorder(Dispatch dispatch, PaymentPrompts& prompts, std::shared_ptr<Clock> clock = systemClock());
  ~PaymentRecorder();
  PaymentRecorder(const PaymentRecorder&) = delete;
  PaymentRecorder& operator=(const PaymentRecorder&) = delete;

  // Locks the contract, marks it processing and sends the payment. False (and the wait warning) when refused.
  bool recordPayment(const DueEntry& entry, const std::function<void()>& onDone = {});

  // A due entry's record action after the past-payment offer: completion, or the date, then the direct or the
  // adjusted path.
  void recordDueEntry(const DueEntry& entry);
  // A contract's own panel: due date from its payments; the chosen date goes to `onRecordWithDate`.
  void startPanelRecording(const ContractModel& contract, const AgreementModel& agreement,
                           const std::vector<PaymentModel>& payments, const DateTime& startDate,
                           std::function<void(const DateTime&)> onRecordWithDate);
  // The history page's recording on a chosen date: completion, full cycle, or the adjusted final cycle.
  void recordOnDate(const ContractModel& contract, const std::vector<PaymentModel>& payments,
                    const AgreementModel& agreement, const DateTime& date);

  // The adjusted path: the sheet when the cut cycle differs from a full one, else the full rent at once.
  void checkPaymentAdjustment(DueEntry entry, std::int64_t standardMonths, double adjustedAmount,
                              const std::string& breakdown, std::int64_t adjustedMonths);

  bool isProcessing(const std::string& contractId) const { return processing_.count(contractId) > 0; }
  const std::set<std::string>& processingContracts() const { return processing_; }
  void clearProcessing() { processing_.clear(); }

 private:
  void openDateSheet(const DueEntry& entry, std::function<void(DueEntry)> onDirect,
                     std::function<void(DueEntry)> onProRated);

  Dispatch dispatch_;
  PaymentPrompts& prompts_;
  std::shared_ptr<Clock> clock_;
  PaymentActionLock lock_;
  std::set<std::string> processing_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora
