#pragma once
#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/LeaseViewServices.h"
#include "features/payments/domain/PastPaymentsGuard.h"

class QObject;
class QWidget;

namespace tenvora {

// Before a single recording: plans every cycle already due, asks once when there is more than one, and hands
// the list to `onBulk` (after the final-payment sheet when the contract's end cuts the last cycle short).
// "no", a dismissed question or at most one due cycle run `onSingle`. A dismissed final sheet, or a screen
// gone meanwhile, runs neither.
QCoro::Task<> offerPastPayments(AgreementModel agreement, QWidget* context, ContractModel contract, LedgerData ledger,
                                std::function<void(std::vector<PaymentModel>)> onBulk,
                                std::function<void()> onSingle, LeaseViewServices services);

// The "finalPaymentAdjustment" sheet over the cut last cycle. Confirm gives the planned payments with the
// adjusted final one, oldest first; none when dismissed or the screen is gone. A typed amount of zero or
// below is refused and the sheet stays.
QCoro::Task<std::optional<std::vector<PaymentModel>>> finalPaymentAdjustmentSheet(
    QWidget* context, std::vector<PaymentModel> payments, PaymentModel finalPayment, ContractModel contract,
    AgreementModel agreement, LeaseViewServices services);

// The payments panel's entry: the offer only when the loaded ledger shows more than one due cycle of this
// agreement, else `onSingle` at once.
QCoro::Task<> recordPastPaymentsFlow(QWidget* context, AgreementModel agreement, ContractModel contract,
                                     LedgerState ledger, std::function<void(std::vector<PaymentModel>)> onBulk,
                                     std::function<void()> onSingle, LeaseViewServices services);

// One of the offers above, bound to its inputs.
using PastPaymentsRun = std::function<QCoro::Task<>(std::function<void(std::vector<PaymentModel>)> onBulk,
                                                    std::function<void()> onSingle)>;
// Runs an offer under the screen's guard for the contract: ignored (only `ended`) while the guard is busy
// with it. The bulk list goes to `send`, the hand-over to `single`; `ended` runs once the offer ended any
// other way. Nothing runs after `owner` is gone.
void runGuardedPastPayments(QObject* owner, std::shared_ptr<PastPaymentsGuard> guard, std::string contractId,
                            PastPaymentsRun run, std::function<void(std::vector<PaymentModel>)> send,
                            std::function<void()> single, std::function<void()> ended = {});

}  // namespace tenvora
