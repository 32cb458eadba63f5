/*
 * Loads, caches and shows the history behind the monthly or yearly collection card. The card's
 * expansion handler leads to loadHistory, which passes a request to the loader of that period; the
 * loader's callbacks store the rows, clear the loading flag and call rebuildSummary, which
 * replaces the card only when its key has changed. Each period has its own rows, loading flag,
 * expansion flag and loader. Callbacks reach the page through a QPointer, so an answer that comes
 * after the page is gone is dropped.
 */
#include "features/reminders/presentation/page/ReminderPage.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <unordered_map>

#include "core/foundation/MonthCounts.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/PropertyLogEvent.h"
#include "features/property/presentation/PropertyLogState.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"

namespace tenvora {

namespace {

bool isPeriod(ReminderViewType t) { return t == ReminderViewType::monthly || t == ReminderViewType::yearly; }

}  // namespace

// Lets callers iterate without a null test: a null pointer yields one shared static empty vector.
// Otherwise the reference is good only while some owner keeps the rows alive.
const std::vector<HistoryRow>& ReminderPage::rowsOf(const HistoryRowsPtr& rows) {
  static const std::vector<HistoryRow> none;
  return rows ? *rows : none;
}

// Puts both periods back to the unopened state. It makes no call to rebuild(); the filter handlers
// do that afterwards.
void ReminderPage::resetHistoryCache() {
  monthlyLoader_->cancel();
  yearlyLoader_->cancel();
  monthlyRows_.reset();
  yearlyRows_.reset();
  monthlyLoading_ = yearlyLoading_ = false;
  if (monthlyExpanded_.value()) monthlyExpanded_.lower();
  if (yearlyExpanded_.value()) yearlyExpanded_.lower();
}

// Opens or closes the history of one period. Opening does nothing while rows are present, a load
// is running or no ledger is loaded. Closing cancels the load and forgets the rows, so the next
// opening fetches them again.
void ReminderPage::loadHistory(bool monthly, bool opened) {
  auto& rows = monthly ? monthlyRows_ : yearlyRows_;
  bool& loading = monthly ? monthlyLoading_ : yearlyLoading_;
  HistoryLoader& loader = monthly ? *monthlyLoader_ : *yearlyLoader_;
  if (!opened) {
    if (!noRows(rows) || loading) {
      loader.cancel();
      rows.reset();
      loading = false;
      rebuildSummary();
    }
    return;
  }
  if (!noRows(rows) || loading || !loadedLedger_) return;
  // Set before start(): a repeated opening then stops at the guard above, and a finish callback
  // that ran at once would not have its cleared flag overwritten.
  loading = true;
  QPointer<ReminderPage> self(this);
  loader.start(historyRequestOf(loadedLedger_->data, monthly, selectedMonth_, selectedYear_, search_.text(),
                                propertiesById_),
               [self, monthly](std::vector<HistoryRow> result) {
                 // Only stores the rows. The finish callback below rebuilds the card once, when
                 // the loading flag is cleared as well.
                 if (self)
                   (monthly ? self->monthlyRows_ : self->yearlyRows_) =
                       std::make_shared<const std::vector<HistoryRow>>(std::move(result));
               },
               [self, monthly] {
                 if (!self) return;
                 (monthly ? self->monthlyLoading_ : self->yearlyLoading_) = false;
                 self->rebuildSummary();
               });
  rebuildSummary();
}

// Keeps the card in step with the page: an unchanged key leaves it alone, a view other than
// monthly or yearly, a missing ledger or a zero count removes it, and anything else replaces it.
void ReminderPage::rebuildSummary() {
  const bool monthly = viewType_ == ReminderViewType::monthly;
  const CollectionTotals& totals = monthly ? monthlyTotals_ : yearlyTotals_;
  const bool shown = loadedLedger_ && isPeriod(viewType_) && totals.count > 0;
  // Lists what the card is built from. The expansion state is not in it, because the card receives
  // a pointer to the notifier instead of a copied value.
  SummaryKey key{monthly, totals, monthly ? monthlyRows_ : yearlyRows_, monthly ? monthlyLoading_ : yearlyLoading_,
                 summaryInputs_};
  if (shown && summary_ && summaryKey_ == key) return;
  // Cleared before the early return below, so that no key is left behind without a card.
  summaryKey_.reset();
  if (summary_) {
    // Hidden at once because deleteLater() frees the widget only when control is back in the event
    // loop, and the new card joins the slot before that.
    summary_->hide();
    summary_->deleteLater();
    summary_ = nullptr;
  }
  if (!shown) return;
  summaryKey_ = std::move(key);
  // The paid counts last as long as one card; the first tile of the new card counts again from the
  // current ledger.
  paidCyclesByContract_.reset();
  QPointer<ReminderPage> self(this);
  CollectionSummaryCard::Options options{
      .titleKey = monthly ? "monthlyCollectionSummary" : "yearlyCollectionSummary",
      .count = totals.count,
      .total = totals.totalAmount,
      .rows = monthly ? monthlyRows_ : yearlyRows_,
      .groupBuilder = [self](const std::vector<HistoryRow>& rows) { return self ? self->buildHistoryGroupTile(rows) : nullptr; },
      .expansion = monthly ? &monthlyExpanded_ : &yearlyExpanded_,
      .loading = monthly ? monthlyLoading_ : yearlyLoading_,
      .onExpansion =
          [self, monthly](bool opened) {
            if (!self) return;
            FlagNotifier& flag = monthly ? self->monthlyExpanded_ : self->yearlyExpanded_;
            if (flag.value() != opened) flag.set(opened);
            // The card is rebuilt by the load; do it after the tile's own handler returned.
            QTimer::singleShot(0, self, [self, monthly, opened] { if (self) self->loadHistory(monthly, opened); });
          },
      .formatAmount = deps_.formatAmount};
  if (deps_.exportPeriod) {
    options.onExport = [self, monthly] {
      if (!self || !self->loadedLedger_) return;
      // The ledger is taken when the export is requested, so one loaded while the logs are being
      // read does not replace it.
      self->withExpenseLogs([self, monthly, ledger = self->loadedLedger_->data](std::vector<PropertyLogEntity> logs) {
        if (!self) return;
        std::vector<PropertyModel> props;
        props.reserve(self->propertiesById_->size());
        for (const auto& [id, p] : *self->propertiesById_) props.push_back(p);
        self->deps_.exportPeriod(self, {std::move(props), *ledger, std::move(logs),
                                        monthly ? self->selectedMonth_ : self->selectedYear_,
                                        monthly ? ReminderViewType::monthly : ReminderViewType::yearly});
      });
    };
  }
  if (!monthly && deps_.openTaxSheet) {
    options.onTax = [self] {
      if (self && self->loadedLedger_) self->deps_.openTaxSheet(self, *self->loadedLedger_->data, self->selectedYear_);
    };
  }
  summary_ = new CollectionSummaryCard(std::move(options));
  summarySlot_->addWidget(summary_);
}

// Passes the expense logs to `use`: at once and empty when there is no bloc, otherwise when the
// bloc reports a result. logRead_ doubles as the busy flag, so a request made during a read is
// ignored, not queued.
void ReminderPage::withExpenseLogs(std::function<void(std::vector<PropertyLogEntity>)> use) {
  if (logRead_) return;  // the action's answer is on its way
  logRead_ = deps_.propertyLogBloc ? deps_.propertyLogBloc() : nullptr;
  if (!logRead_) {
    use({});
    return;
  }
  QPointer<ReminderPage> self(this);
  logReadSub_ = logRead_->listen([self, use = std::move(use)](const PropertyLogState& state) {
    if (!self) return;
    const auto* loaded = std::get_if<PropertyLogLoaded>(&state);
    // Other states are passed over, and the subscription waits on for a loaded or failed one.
    if (!loaded && !std::holds_alternative<PropertyLogError>(state)) return;
    // An unreadable log list leaves the export without expenses, as before the logs arrived.
    use(loaded ? loaded->logs : std::vector<PropertyLogEntity>{});
    // Dropped once its broadcast has returned.
    QTimer::singleShot(0, self, [self] {
      if (!self) return;
      // The subscription goes before the bloc it listens to. Clearing logRead_ also lets the next
      // request through.
      self->logReadSub_.reset();
      self->logRead_.reset();
    });
  });
  // Sent after listen(), so that the answer finds a listener in place.
  logRead_->add(LoadPropertyLogs{std::nullopt, LogType::expense});
}

// Builds the tile of one contract. Tenant and contract are read from the first row, so all rows
// passed in must belong to the same contract.
QWidget* ReminderPage::buildHistoryGroupTile(const std::vector<HistoryRow>& rows) {
  if (rows.empty() || !loadedLedger_) return nullptr;
  const ContractModel& contract = rows.front().contract();
  if (!paidCyclesByContract_) {
    // One pass over the ledger for all the card's tiles, when the first is built: a pass per tile would grow
    // with tiles times payments, and a closed card needs none.
    std::unordered_map<std::string, std::string> contractOfAgreement;
    // Payments name only their agreement, so this map leads from there to the contract. An
    // agreement lacking either id is left out, and emplace keeps the first entry for a repeated
    // id.
    for (const auto& a : loadedLedger_->agreements())
      if (a.agreementId && a.contractId) contractOfAgreement.emplace(*a.agreementId, *a.contractId);
    auto& paidBy = paidCyclesByContract_.emplace();
    for (const auto& p : loadedLedger_->payments()) {
      if (!p.actualPayedDate || !p.agreementId) continue;
      // The map entry starts at zero and plusPaidMonths carries the count on from payment to
      // payment.
      if (const auto it = contractOfAgreement.find(*p.agreementId); it != contractOfAgreement.end())
        paidBy[it->second] = plusPaidMonths(paidBy[it->second], p, 0);
    }
  }
  const auto counted = paidCyclesByContract_->find(contract.contractId.value_or(""));
  // A contract without a counted payment is missing from the map and has zero paid months.
  const std::int64_t paid = counted == paidCyclesByContract_->end() ? 0 : counted->second;
  const int duration = contractDurationMonths(contract);
  const bool ended = contract.contractEndedOn.has_value();
  QColor accent = theme().primary;
  // For a duration of 12 months: 12 paid gives orange while the contract runs and green once it
  // has ended; 7 paid keeps the theme colour while it runs and gives red once it has ended. An
  // ended contract with a duration of zero is red too.
  if (!ended && duration > 0 && paid >= duration) accent = QColor(0xFB8C00);
  else if (ended && duration >= 1 && paid >= duration) accent = QColor(0x43A047);
  else if (ended) accent = QColor(0xE53935);
  double total = 0;
  for (const auto& r : rows) total += r.amount;
  std::vector<PropertyModel> chain = ancestorsOf(contract.propertyId);
  // The tile gets the same nodes in both directions: `chain` as ancestorsOf returns it and `path`
  // reversed.
  std::vector<PropertyModel> path(chain.rbegin(), chain.rend());
  QPointer<ReminderPage> self(this);
  return new TenantContractTile({.tenant = rows.front().tenant(),
                                 .rows = rows,
                                 .total = total,
                                 .accent = accent,
                                 .path = path,
                                 .chain = chain,
                                 .onOpen = [self, contract] { if (self) self->openUnitTabView(contract, 3); },
                                 .onPath =
                                     [self](const PropertyModel& node, const std::vector<PropertyModel>& chain) {
                                       if (self) self->navigateToUnit(node, chain);
                                     },
                                 .formatAmount = deps_.formatAmount});
}

}  // namespace tenvora
