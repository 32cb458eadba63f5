/*
 * Builds the section shown for one contract and runs the actions started from it. sectionLook
 * first gathers the derived values, then buildSection lays them out: an open contract becomes a
 * column of card, payments panel, table and, once fully paid, completion options, while an ended
 * one becomes a collapsible tile with figures and table. expanded_ and panels_, both keyed by
 * contract id, carry state from the build to later callbacks. Those callbacks guard the page with
 * a QPointer and hold copies or the shared row, since they can run long after the build.
 */
#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <QVBoxLayout>

#include <algorithm>

#include "core/foundation/EnumNames.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/tour/TourTarget.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/payments/presentation/ledger/ContractHistoryParts.h"
#include "features/payments/presentation/ledger/LedgerContractStats.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyState.h"

namespace tenvora {

namespace {

// A missing paidForCycle counts one month, on open and ended cards alike.
long long paidCyclesOf(const ContractHistoryRow& row) { return paidMonthsOf(row.payments, 1); }

// The enum name is a string view, which need not end in a null character, so its length is passed
// along.
QString typeText(PropertyType type) {
  const std::string_view name = enumName(type);
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

}  // namespace

// Picks the name for the page's unit. "Loading" appears only while the list is being fetched and
// the unit is not in the list already held, so a known name does not flicker during a refresh.
QString ContractHistoryPage::sectionPropertyName() const {
  const bool listed = std::any_of(in_.properties.begin(), in_.properties.end(),
                                  [&](const PropertyModel& p) { return p.propertyId == in_.propertyId; });
  if (s_.propertyBloc && std::holds_alternative<PropertyLoading>(s_.propertyBloc->state()) && !listed)
    return translate("loading");
  // Without a name lookup from the page's owner, the unit counts as unknown.
  return in_.propertyNameFor ? in_.propertyNameFor(in_.propertyId) : translate("unknownProperty");
}

// Collects what a section shows beyond its own row. It dereferences in_.data, so the ledger data
// must be set before this is called. The contract's own property type wins over the page's, which
// only fills in when the contract has none.
ContractHistoryPage::SectionLook ContractHistoryPage::sectionLook(const ContractHistoryRow& row, bool first) const {
  const ContractModel& c = row.contract;
  return {.number = numberOf(c),
          .first = first,
          .tenant = tenantNameOf(c, in_.data->tenants),
          .propertyName = sectionPropertyName(),
          .type = typeText(c.propertyType.value_or(in_.propertyType)),
          .collected = totalCollectedFor(c, in_.data->agreements, in_.data->payments),
          .agreement = agreementOf(c, in_.data->agreements)};
}

QWidget* ContractHistoryPage::buildSection(const SharedRow& shared, const SectionLook& look) {
  const ContractHistoryRow& row = *shared;
  const ContractModel& c = row.contract;
  const std::string id = c.contractId.value_or("");
  // Only the first build sets the default: open contracts start expanded, ended ones collapsed.
  // Later builds keep the stored value, so the user's choice survives a rebuild. Contracts without
  // an id share the empty key.
  if (!expanded_.count(id)) expanded_[id] = c.isOpen();
  // The same month count feeds the card, the section inputs and the fully-paid test below, so
  // these three agree.
  const long long paid = paidCyclesOf(row);
  const QString& tenant = look.tenant;
  const QString& propertyName = look.propertyName;
  const QString& type = look.type;
  const double collected = look.collected;
  QPointer<ContractHistoryPage> self(this);
  // One set of card options serves both layouts; the ended branch changes only the background. The
  // export callback checks the page, the exporter and the data when clicked, and exports the
  // ledger and logs the page holds then, not those of build time.
  ContractCard::Options card{.number = look.number,
                             .startDate = row.startDate,
                             .endDate = row.endDate,
                             .onExport = [self, c] {
                               if (self && self->s_.exportContract && self->in_.data)
                                 self->s_.exportContract(self, c, *self->in_.data, self->in_.logs,
                                                         self->in_.propertyNameFor);
                             },
                             .onDelete = [self, c] {
                               if (self) self->deleteContract(c);
                             },
                             .contractId = id,
                             .open = c.isOpen(),
                             .contractEndedOn = c.contractEndedOn,
                             .paidCycles = paid,
                             .durationMonths = row.contractDuration,
                             .leaseBloc = s_.leaseBloc};
  // The row pointer refers into the shared row, so it is valid only while something still holds
  // that row.
  ContractSectionInputs inputs{&row, look.agreement, in_.propertyId, in_.propertyType,
                               s_.leaseBloc, c.isOpen(), paid};
  // The rows its table shows: an ended contract's table lists only what was paid.
  const int paymentCount = int(std::count_if(row.payments.begin(), row.payments.end(), [&c](const PaymentModel& p) {
    // With five payments of which three have a paid date, the count is 5 while the contract is
    // open and 3 once it has ended.
    return c.isOpen() || p.actualPayedDate.has_value();
  }));
  const bool first = look.first;

  if (c.isOpen()) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new LedgerContractCard({.tenantName = tenant,
                                         .propertyName = propertyName,
                                         .propertyTypeName = type,
                                         .totalCollected = collected,
                                         .contractDuration = row.contractDuration,
                                         .durationPaidFor = paid,
                                         .paymentCount = paymentCount,
                                         .card = card,
                                         .formatAmount = s_.formatAmount},
                                        box);
    column->addWidget(head);
    // Tour targets are marked on the first section alone, so each key points at one widget.
    if (first) TourTarget::mark(head, kLedgerCardTourKey, UiString::plain("This section shows the contract details and summary"));
    // The panel is registered and found by contract id, so a contract without one gets only its
    // card and table. tableActions applies the same condition to the record callback.
    if (c.contractId) {
      auto lease = s_.leaseBloc;
      // A local copy, because the callbacks below capture the agreement by value and outlive the
      // section inputs.
      const AgreementModel agreement = inputs.agreement;
      auto* panel = new ContractPaymentsPanel(
          {.payments = row.payments,
           .onRecordWithDate = [self, c, agreement, shared](const DateTime& date) {
             // Recording needs the page's recorder, hence the check. The payments come from the
             // shared row instead of a list copied into the callback.
             if (self) self->recorder_->recordOnDate(c, shared->payments, agreement, date);
           },
           .agreement = agreement,
           .onRentPriceChanged = [lease, c, agreement](double v) { lease->add(updateRentPrice(c, agreement, v)); },
           .onPaymentCycleChanged = [lease, c, agreement](std::int64_t v) {
             lease->add(updatePaymentCycle(c, agreement, v));
           },
           .startDate = row.startDate,
           .contract = c,
           .leaseBloc = lease,
           .recordPastPayments = [self, c, agreement](QWidget* context, std::function<void()> single,
                                                      std::function<void()> ended) {
             if (self) self->recordPastPayments(context, c, agreement, std::move(single), std::move(ended));
           },
           .onContractCompleted = [self, c, agreement](QWidget* context, const DueEntry&) {
             // The completion flow is a coroutine tied to the widget that asked for it, while the
             // page is checked only to obtain its services.
             if (self) QCoro::connect(showCompletionOptions(context, c, agreement, self->viewServices()), context, [] {});
           },
           .formatAmount = s_.formatAmount,
           .clock = s_.clock},
          box);
      // Replaces the panel of an earlier build under this id, so the table's record button reaches
      // the one now on screen.
      panels_[id] = panel;
      column->addWidget(panel);
      if (first)
        TourTarget::mark(panel, kLedgerPanelTourKey, UiString::plain("Here you can record payments and manage the contract"));
    }
    QWidget* table = paymentsTable(shared, true);
    column->addWidget(table);
    if (first) TourTarget::mark(table, kLedgerTableTourKey, UiString::plain("This table lists all the payments made"));
    // The duration test keeps the options away from a contract without a set length, for which
    // being fully paid has no end to reach.
    if (isFullyPaid(c, paid) && row.contractDuration > 0) {
      // A builder supplied from outside takes precedence over the page's own options. It may
      // return null, in which case nothing is added to the column.
      QWidget* options = s_.sections.completionOptions
                             ? s_.sections.completionOptions(inputs, [self] { if (self) self->openNewLease(); })
                             : completionOptions(shared, inputs.agreement, box);
      if (options) column->addWidget(options);
    }
    return box;
  }

  // The ended card serves as the tile's title, so it gives up its own background and lets the
  // tile's show through.
  card.background = QColor(Qt::transparent);
  auto* title = new ContractCard(card);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(8);
  bodyColumn->addWidget(new LedgerContractStats({.tenantName = tenant,
                                                 .propertyName = propertyName,
                                                 .propertyType = type,
                                                 .collected = collected,
                                                 .monthsPaid = row.durationPaidFor,
                                                 .contractMonths = row.contractDuration,
                                                 .paymentCount = paymentCount,
                                                 .formatAmount = s_.formatAmount}));
  // Passing false squares the table's corners and marks it as belonging to an ended contract.
  bodyColumn->addWidget(paymentsTable(shared, false));
  return new AppExpansionTile({.title = title,
                               .children = {body},
                               .initiallyExpanded = expanded(id),
                               .onExpansionChanged = [self, id](bool open) {
                                 if (self) self->expanded_[id] = open;
                               }});
}

void ContractHistoryPage::deleteContract(const ContractModel& contract) {
  // Judged on the lists shown now: a payment recorded since the section was built counts too. Only a running
  // contract is refused for its payments (it can be terminated instead); an ended one goes with its records.
  const bool paid =
      contract.isOpen() && in_.data && hasPaymentHistory(contract, in_.data->agreements, in_.data->payments);
  // The refusal may come back after the page has closed, so the message is shown only if the page
  // is still there.
  QPointer<ContractHistoryPage> self(this);
  deleteConfirmedContract(contract, paid, viewServices(), [self](const QString& refusal) {
    if (self) CraftedFlush::show(self, refusal, {.isInfo = true, .duration = kRefusalShown});
  });
}

// Opens the lease form for a new contract on the same unit. Without a navigation callback it does
// nothing.
void ContractHistoryPage::openNewLease() {
  if (!s_.push) return;
  // Only the start date and the duration preference are set. Sent with an empty agreement and
  // payment, it carries nothing over from the contract just finished.
  ContractModel next;
  next.contractStartDate = s_.clock->now();
  next.isDurationPreferred = false;
  s_.push("/tabview", ExtraMap{{"propertyId", in_.propertyId},
                               {"propertyType", in_.propertyType},
                               {"contract", next},
                               {"agreement", AgreementModel{}},
                               {"payment", PaymentModel{}},
                               {"initialTab", 1}});
}

// Builds the page's own choices for a fully paid contract: finish, extend, replace or renew.
// buildSection calls it only when no outside builder is given.
QWidget* ContractHistoryPage::completionOptions(const SharedRow& shared, const AgreementModel& agreement,
                                                QWidget* parent) {
  // The flows take the row's payments when they run: the options hold the one shared row, not copies of it.
  const ContractHistoryRow& row = *shared;
  const ContractModel c = row.contract;
  // The services are taken once and copied into the callbacks, so extending works without touching
  // the page.
  const LeaseViewServices view = viewServices();
  QPointer<ContractHistoryPage> self(this);
  // Starts a confirmation flow with the page as its context, so its completion is not delivered to
  // a page that has been destroyed.
  const auto run = [self](QCoro::Task<> flow) {
    if (self) QCoro::connect(std::move(flow), self.data(), [] {});
  };
  return new ContractCompletionOptions(
      {.durationPreferred = c.isDurationPreferred,
       .durationMonths = row.contractDuration,
       .startDate = row.startDate,
       .endDate = row.endDate,
       .onFinish = [self, run, agreement, shared, c, view] {
         if (self) run(confirmLeaseTermination(agreement, shared->payments, self, c, view));
       },
       .onExtendByMonths = [agreement, c, view](int months) { extendContractByMonths(agreement, c, months, view); },
       .onExtendToDate = [agreement, c, view](const DateTime& date) { setContractEndDate(agreement, c, date, view); },
       .onTerminateAndCreateNew = [self, run, agreement, shared, c, view] {
         // The page is checked twice: once to start the flow, and again in the follow-up, because
         // the page may close while the user is still confirming.
         if (self)
           run(confirmTerminateAndCreateNew(agreement, shared->payments, self, c, view, [self] { if (self) self->openNewLease(); }));
       },
       .onRenew = [self, run, agreement, shared, c, view] {
         if (self) run(confirmRenewContract(agreement, shared->payments, self, c, view));
       },
       .showHeader = true},
      s_.clock, parent);
}

}  // namespace tenvora
