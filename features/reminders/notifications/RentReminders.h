#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/LedgerPatch.h"
#include "features/reminders/notifications/NotificationService.h"

namespace tenvora {

// Reminds of every open contract due within three days, today or overdue, counted in calendar days from the
// months paid. Returns how many reminders were scheduled or shown.
int buildRentReminders(const LedgerData& ledger, bool immediate, NotificationService& service, const Clock& clock,
                       const ConsoleLine& console);

// Decides and hands the reminders to the service; the ledger and the settings switch come from outside.
class ReminderRepositoryImpl {
 public:
  using LedgerSource = std::function<QCoro::Task<Result<LedgerData>>()>;
  // The rows of a few contracts (none: only the whole ledger is read).
  using LedgerRowsSource = std::function<QCoro::Task<Result<LedgerData>>(LedgerKeys)>;
  // True/false: the switch; a failure: the settings could not be read.
  using NotificationsEnabled = std::function<Result<bool>()>;

  ReminderRepositoryImpl(std::shared_ptr<NotificationService> service, LedgerSource ledger,
                         NotificationsEnabled enabled, std::shared_ptr<Clock> clock, ConsoleLine console,
                         LedgerRowsSource rows = {});

  VoidResult initialize();
  // A failure when the ledger could not be read or nothing could be scheduled for lack of a service.
  QCoro::Task<VoidResult> scheduleReminders(bool immediate);
  // After payments of these contracts: their reminders decided again, the others left as they are (the whole
  // ledger when their rows cannot be read alone).
  QCoro::Task<VoidResult> rescheduleContracts(ChangedIds ids);
  VoidResult cancelAll();

 private:
  std::shared_ptr<NotificationService> service_;
  LedgerSource ledger_;
  LedgerRowsSource rows_;
  NotificationsEnabled enabled_;
  std::shared_ptr<Clock> clock_;
  ConsoleLine console_;
};

}  // namespace tenvora
