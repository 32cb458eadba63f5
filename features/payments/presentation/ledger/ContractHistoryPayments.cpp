/*
 * Connects one contract's payments table to the lease bloc and runs the entry of past payments.
 * tableActions turns table edits into bloc events, and paymentsTable passes those callbacks to the
 * widget it creates. Recording a payment goes another way: the callback finds the contract's panel
 * in panels_, which buildSection fills, and lets the panel do the work. recordPastPayments
 * snapshots the state its flow needs and hands the run to a guard keyed by contract id.
 */
#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/icons/UiIcon.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/payments/presentation/PastPaymentsOffer.h"
#include "features/payments/presentation/PaymentsTable.h"

namespace tenvora {

// Gives null when no panel is registered under the id, so callers test the result before use.
ContractPaymentsPanel* ContractHistoryPage::panelOf(const std::string& contractId) const {
  const auto it = panels_.find(contractId);
  return it == panels_.end() ? nullptr : it->second.data();
}

PaymentTableActions ContractHistoryPage::tableActions(const SharedRow& row) {
  // The edit callbacks hold the bloc itself, not the page, so they need no check that the page
  // still exists.
  auto lease = s_.leaseBloc;
  // The one shared row: every row's edit callbacks are copies of these, and a copied list in each would make the
  // table's memory grow with the square of its rows.
  const auto find = [row](const std::string& id) -> std::optional<PaymentModel> {
    // A payment without an id is skipped, so it can never be matched by an edit.
    for (const PaymentModel& p : row->payments)
      if (p.paymentId && *p.paymentId == id) return p;
    return std::nullopt;
  };
  PaymentTableActions actions;
  actions.onDelete = [lease](const std::string& id) { lease->add(DeletePaymentEvent{id, std::nullopt}); };
  actions.onChangeDate = [lease](const PaymentModel& p) {
    // The event takes plain values, so a payment lacking its id or its paid date sends nothing.
    if (p.paymentId && p.actualPayedDate) lease->add(UpdatePaymentDateEvent{*p.paymentId, *p.actualPayedDate, std::nullopt});
  };
  actions.onChangeAmount = [lease, find](const std::string& id, double amount) {
    // The terms event carries amount and cycles together, so the untouched one is read from the
    // row. Changing the amount to 500 on a payment with no cycle count sends 500 and 1.
    if (const auto p = find(id)) lease->add(UpdatePaymentTermsEvent{id, amount, p->paidForCycle.value_or(1), std::nullopt});
  };
  actions.onChangeCycles = [lease, find](const std::string& id, long long cycles) {
    // The mirror case: setting 2 cycles on a payment with no amount sends 0 and 2.
    if (const auto p = find(id)) lease->add(UpdatePaymentTermsEvent{id, p->paidAmount.value_or(0), cycles, std::nullopt});
  };
  // For an ended contract, or one without an id, onRecordPayment stays an empty function.
  if (row->contract.isOpen() && row->contract.contractId) {
    QPointer<ContractHistoryPage> self(this);
    const std::string id = *row->contract.contractId;
    actions.onRecordPayment = [self, id] {
      if (!self) return;
      // Looked up at click time, because a rebuilt section registers a new panel under the same
      // id.
      if (ContractPaymentsPanel* panel = self->panelOf(id)) panel->onRecordPayment();
    };
  }
  return actions;
}

void ContractHistoryPage::recordPastPayments(QWidget* context, const ContractModel& contract,
                                             const AgreementModel& agreement, std::function<void()> single,
                                             std::function<void()> ended) {
  QPointer<QWidget> screen(context);
  // The ledger state is copied here, so the flow works on the lists as they stood when it was
  // started.
  const LedgerState ledger = s_.ledgerBloc->state();
  const LeaseViewServices view = viewServices();
  const std::string id = contract.contractId.value_or("");
  auto run = [screen, agreement, contract, ledger, view](std::function<void(std::vector<PaymentModel>)> onBulk,
                                                           std::function<void()> onSingle) {
    return recordPastPaymentsFlow(screen, agreement, contract, ledger, std::move(onBulk), std::move(onSingle), view);
  };
  auto send = [lease = s_.leaseBloc, id](std::vector<PaymentModel> payments) {
    lease->add(BulkRecordPaymentsEvent{std::move(payments), id});
  };
  runGuardedPastPayments(this, pastPayments_, id, std::move(run), std::move(send), std::move(single),
                         std::move(ended));
}

QWidget* ContractHistoryPage::paymentsTable(const SharedRow& row, bool open) {
  const PaymentTableActions actions = tableActions(row);
  return new PaymentsTable({.rows = row->payments,
                            .contract = row->contract,
                            .cornerRadius = open ? std::nullopt : std::optional<int>(0),
                            .onUpdateDate = actions.onChangeDate,
                            .onChangeAmount = actions.onChangeAmount,
                            .onChangeCycles = actions.onChangeCycles,
                            .onDelete = actions.onDelete,
                            .isOpen = open,
                            .onRecordPayment = actions.onRecordPayment,
                            .formatAmount = s_.formatAmount,
                            .clock = s_.clock});
}

}  // namespace tenvora
