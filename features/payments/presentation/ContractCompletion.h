#pragma once
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LeaseViewServices.h"
#include "features/payments/domain/ContractCompletion.h"

namespace tenvora {

class CraftedButton;
class CraftedDatePicker;

// The renewal sheet's body: the day after the old end, today, or a picked date; rebuilt on every change.
class RenewalStartSheet : public QWidget {
  Q_OBJECT
 public:
  RenewalStartSheet(ContractModel contract, std::shared_ptr<Clock> clock, std::shared_ptr<RenewalStartChoice> out);
  const RenewalStartChoice& choice() const { return choice_; }
  void chooseDayAfterTile() { choice_ = chooseDayAfter(choice_, clock_->now()); later(); }
  void chooseTodayTile() { choice_ = chooseToday(choice_, clock_->now()); later(); }
  void pick(const DateTime& date) { choice_ = pickRenewalDate(choice_, date, clock_->now()); later(); }
  void confirm();

 private:
  void later();
  void rebuild();

  ContractModel contract_;
  std::shared_ptr<Clock> clock_;
  RenewalStartChoice choice_;
  std::shared_ptr<RenewalStartChoice> out_;  // outlives the sheet: the caller reads the last choice
  QWidget* body_ = nullptr;
  CraftedDatePicker* picker_ = nullptr;
};

// What a contract whose paid cycles cover its duration offers: finish, extend, renew or a new lease.
class ContractCompletionOptions : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool durationPreferred = false;
    int durationMonths = 0;
    DateTime startDate{};
    DateTime endDate{};
    std::function<void()> onFinish{};
    std::function<void(int)> onExtendByMonths{};
    std::function<void(const DateTime&)> onExtendToDate{};
    std::function<void()> onTerminateAndCreateNew{};
    std::function<void()> onRenew{};
    bool showHeader = false;
  };

  ContractCompletionOptions(Options options, std::shared_ptr<Clock> clock = systemClock(), QWidget* parent = nullptr);

  // The "extend" button: the extension sheet; a choice closes it and is passed on.
  QCoro::Task<> openExtension();
  CraftedButton* finishButton() const { return finish_; }
  CraftedButton* extendButton() const { return extend_; }
  CraftedButton* renewButton() const { return renew_; }
  CraftedButton* newLeaseButton() const { return newLease_; }

 private:
  Options o_;
  std::shared_ptr<Clock> clock_;
  CraftedButton* finish_ = nullptr;
  CraftedButton* extend_ = nullptr;
  CraftedButton* renew_ = nullptr;
  CraftedButton* newLease_ = nullptr;
};

// "contractCompleted": the contract's duration is paid; both buttons only close it.
QCoro::Task<> showContractCompletedDialog(QWidget* context);

// Sends the contract with a new end date (the duration flag off), or with its end moved to `months` from the
// start (the flag on). A contract without id sends nothing.
void setContractEndDate(const AgreementModel& agreement, const ContractModel& contract, const DateTime& date,
                        const LeaseViewServices& services);
void extendContractByMonths(const AgreementModel& agreement, const ContractModel& contract, int months,
                            const LeaseViewServices& services);

// The renewal sheet: the day after the old end, today, or a picked date no earlier than the old end. Returns
// the chosen start, none when dismissed.
QCoro::Task<std::optional<DateTime>> chooseRenewalStartDate(QWidget* context, ContractModel contract,
                                                             LeaseViewServices services);

// Ends the old contract and, once that write succeeded, creates its successor from `start`; a failed end
// shows the error and creates nothing.
void renewContract(QWidget* context, const ContractModel& contract, const AgreementModel& agreement,
                   const DateTime& start, const LeaseViewServices& services);

// "renewContract": the overstay check, the start-date sheet, then renewContract.
QCoro::Task<> confirmRenewContract(AgreementModel agreement, std::vector<PaymentModel> payments, QWidget* context,
                                   ContractModel contract, LeaseViewServices services);

// "createNewLease": the overstay check, the contract ended now, and `then` once that end succeeded.
QCoro::Task<> confirmTerminateAndCreateNew(AgreementModel agreement, std::vector<PaymentModel> payments,
                                           QWidget* context, ContractModel contract, LeaseViewServices services,
                                           std::function<void()> then);

// Opens "/tabview" on the unit's tenant tab with a blank lease.
void openNewLeaseForm(const ContractModel& contract, const LeaseViewServices& services);

// The "contractCompleted" sheet with the options for this contract; dismissing it runs onClosed.
QCoro::Task<> showCompletionOptions(QWidget* context, ContractModel contract, AgreementModel agreement,
                                    LeaseViewServices services, std::function<void()> onClosed = {});

}  // namespace tenvora
