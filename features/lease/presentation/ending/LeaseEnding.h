#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/rent/Overstay.h"
#include "features/lease/presentation/LeaseViewServices.h"

class QWidget;

namespace tenvora {

// Ending a lease, shared by the lease tab, the contract history and the completion flows. Every step checks
// after each wait that its context is still shown and stops silently when it is not.

// Asks "finishContract"; on confirm runs the overstay check with endContractNow as its follow-up.
QCoro::Task<> confirmLeaseTermination(AgreementModel agreement, std::vector<PaymentModel> payments, QWidget* context,
                                      ContractModel contract, LeaseViewServices services);

// Runs `then` at once when the paid period reaches now, else offers the overstay fee first. A contract without
// id does nothing (nor does `then`).
QCoro::Task<> computeOverstayTermination(AgreementModel agreement, std::vector<PaymentModel> payments,
                                         QWidget* context, ContractModel contract, LeaseViewServices services,
                                         std::function<void()> then);

// The "outstandingPayment" sheet. "waiveFee" closes it and runs `then`; "collectAndFinish" closes it, records
// the amount (the computed cost when the text does not read) and runs `then` once that payment has succeeded,
// never sooner than the overstay wait after it was sent; a failed payment leaves the contract open.
QCoro::Task<> showOverstaySheet(AgreementModel agreement, QWidget* context, ContractModel contract,
                                OverstayDecision overstay, LeaseViewServices services, std::function<void()> then);

// Sends the fee as a one-cycle payment dated now.
void recordOverstayPayment(const AgreementModel& agreement, const ContractModel& contract, double amount,
                           const LeaseViewServices& services);

// Ends the contract now through an ordinary lease update (no document change).
void endContractNow(const ContractModel& contract, const AgreementModel& agreement, const LeaseViewServices& services);

// The one rule for deleting a contract, shared by the lease tab and the ledger's contract cards: the refusal
// text for a contract without id or with payment history, none when it may be deleted.
std::optional<QString> contractDeletionRefusal(const std::optional<ContractModel>& contract, bool hasPaymentHistory);

// After the confirmation: hands the rule's refusal to `refuse`, or runs `beforeSend` and sends the deletion.
void deleteConfirmedContract(const std::optional<ContractModel>& contract, bool hasPaymentHistory,
                             const LeaseViewServices& services, const std::function<void(const QString&)>& refuse,
                             const std::function<void()>& beforeSend = {});

// Asks "deleteContract"; on confirm applies deleteConfirmedContract.
QCoro::Task<> confirmContractDeletion(QWidget* context, std::optional<ContractModel> contract, bool hasPayment,
                                      LeaseViewServices services, std::function<void(const QString&)> refuse,
                                      std::function<void()> beforeSend);

}  // namespace tenvora
