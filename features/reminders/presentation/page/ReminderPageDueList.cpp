/*
 * Turns the held ledger into the list of due cards and carries out what a tap on a card asks for.
 * rebuild() filters the schedule into shown_, hands matching cards to the model, then sizes the
 * list to its rows. A card's row is its index in shown_, and both the amount requests and
 * onCardAction() look entries up by it, so the two must change together. Calls, texts and amounts
 * wait in coroutines that hold the page by QPointer and check it again before touching it.
 * Payments leave through the recorder or the lease bloc.
 */
#include "features/reminders/presentation/page/ReminderPage.h"

#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>

#include <algorithm>

#include "core/calendar/format/WidthClasses.h"
#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/links/UrlLauncher.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "features/payments/presentation/PastPaymentsOffer.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reminders/presentation/page/ReminderHeader.h"

namespace tenvora {

namespace {

// The switch has no default, so a compiler that warns on unhandled enumerators points out a new
// view type here. Monthly breaks out to the final return, which also covers a value outside the
// enum.
const char* emptyKey(ReminderViewType type) {
  switch (type) {
    case ReminderViewType::dueSoon: return "noPaymentsDueSoon";
    case ReminderViewType::dueToday: return "noPaymentsDueToday";
    case ReminderViewType::overdue: return "noOverduePayments";
    case ReminderViewType::allDue: return "noUpcomingPaymentsDue";
    case ReminderViewType::yearly: return "noActivityForYear";
    case ReminderViewType::monthly: break;
  }
  return "noActivityForMonth";
}

}  // namespace

std::vector<PropertyModel> ReminderPage::ancestorsOf(const std::optional<std::string>& propertyId) const {
  return ancestorChain(propertyId, *propertiesById_);
}

// Safe to call before a ledger is held: the header still follows the view, search and period, and
// the rest waits for the ledger.
void ReminderPage::rebuild() {
  header_->update(viewType_, searchVisible_, searchFollowsView_, selectedMonth_, selectedYear_);
  if (!loadedLedger_) return;
  stack_->setCurrentIndex(2);
  const ReminderQuery query{search_.text(), searchFollowsView_, selectedMonth_, selectedYear_, viewType_};
  shown_ = filterDueEntries(schedule_, *propertiesById_, query, now());
  // Both totals are cleared first, so the period kind that is not on view, or both in the due
  // views, never keeps figures from an earlier rebuild.
  monthlyTotals_ = yearlyTotals_ = {};
  if (viewType_ == ReminderViewType::monthly)
    monthlyTotals_ = collectionTotals(true, *propertiesById_, search_.text(), selectedMonth_, selectedYear_, *loadedLedger_->data);
  else if (viewType_ == ReminderViewType::yearly)
    yearlyTotals_ = collectionTotals(false, *propertiesById_, search_.text(), selectedMonth_, selectedYear_, *loadedLedger_->data);
  rebuildSummary();

  std::vector<DueCardItem> items;
  items.reserve(shown_.size());
  // One item per entry in the same order: skipping or sorting items here would make taps and
  // amounts land on the wrong tenant.
  for (const DueEntry& e : shown_)
    items.push_back({e, ancestorsOf(e.contract.propertyId), recorder_->isProcessing(e.contract.contractId.value_or("")),
                     std::nullopt});
  // The same view of a changed ledger or unit list moves only the cards that changed; another view, period,
  // search or language draws every card afresh.
  const bool inPlace = listedQuery_ && *listedQuery_ == query && listedEthiopian_ == ethiopianCalendarEnabled() &&
                       !listStale_;
  listedQuery_ = query;
  listedEthiopian_ = ethiopianCalendarEnabled();
  listStale_ = false;
  // An update in place keeps the generation, so amounts still being formatted for the cards on
  // show are accepted when they arrive.
  if (!inPlace) ++amountGeneration_;
  const int generation = amountGeneration_;
  QPointer<ReminderPage> self(this);
  // A card's amount is formatted when it is first drawn; a list drawn afresh drops the answers meant for the old.
  model_->setAmountRequest([self, generation](int row) {
    // A request can come for a row that a later, shorter list no longer has.
    if (!self || row >= int(self->shown_.size())) return;
    // The coroutine lambda captures nothing and takes its values as parameters: those are copied
    // into the coroutine's frame, while captures would die with this local lambda at the first
    // suspension.
    auto format = [](QPointer<ReminderPage> self, AmountFormatter format, double amount, int row, std::string contract,
                     int generation) -> QCoro::Task<> {
      const QString text = co_await displayAmountText(format, amount, true);
      // The contract and amount go along with the row, since after an update in place the same row
      // may hold another entry.
      if (self && generation == self->amountGeneration_) self->model_->setAmountText(row, contract, amount, text);
    };
    const DueEntry& entry = self->shown_[std::size_t(row)];
    format(self, self->deps_.formatAmount, shownAmount(entry), row, entry.contract.contractId.value_or(""), generation);
  });
  // The items go in after the amount request is set, so cards drawn for them ask under the current
  // generation.
  if (inPlace) model_->updateItems(std::move(items));
  else model_->setItems(std::move(items));
  if (fadePending_) {
    fadePending_ = false;
    fadeListIn();
  }
  showEmptyState();
  layoutDueList();
}

// Starting an animation that is already running does nothing, so it is stopped first to fade from
// the beginning again.
void ReminderPage::fadeListIn() {
  listFade_->stop();
  listFade_->start();
}

void ReminderPage::showEmptyState() {
  const bool empty = shown_.empty();
  list_->setVisible(!empty);
  // While the lease bloc is busy an empty result shows neither the list nor the message.
  empty_->setVisible(empty && !leaseBusy_);
  if (searchVisible_) {
    empty_->setTextKey("noSearchResults");
    empty_->setColor([] { return QColor(0x607D8B); });
  } else {
    empty_->setTextKey(emptyKey(viewType_));
    const ReminderViewType type = viewType_;
    empty_->setColor([type] { return viewTypeColor(type); });
  }
}

// Needs the model's rows in place, since the list gets a fixed height that fits them and the
// surrounding scroll area does the scrolling.
void ReminderPage::layoutDueList() {
  // The due section is centred at the content width of the window's class; the grid is laid out for the
  // viewport as it is now, scroll bar included, and again whenever that width changes.
  const int maxWidth = int(responsiveContentMaxWidth(window() ? window()->width() : width()));
  // The lower bound of 1 keeps the width positive when the viewport is narrower than its two
  // margins.
  const int width = std::clamp(scroll_->viewport()->width() - 2 * kDueContentMargin, 1, maxWidth);
  list_->setFixedWidth(width);
  const int count = model_->rowCount();
  if (width > kDueGridFrom) {
    // Rounds up, so tiles shrink to fill the row instead of passing their maximum. With a maximum
    // of 392 and a width of 1000, 1008 / 400 gives 2 and a remainder, so 3 columns; each tile is
    // then 999 / 3 - 8 = 325 wide.
    const int columns = std::max(1, (width + 8) / (kDueTileMaxWidth + 8) + ((width + 8) % (kDueTileMaxWidth + 8) ? 1 : 0));
    // Each grid cell carries its 8 px gap and the list wraps a cell that reaches its last pixel column, so
    // `columns` cells must end before it; else a card lands on a row the fixed height leaves out.
    const int tileWidth = std::min(kDueTileMaxWidth, (width - 1) / columns - 8);
    // Counted again from the rounded cell width, because the view wraps by what fits: 999 / 333
    // gives 3 per row.
    const int perRow = std::max(1, (width - 1) / (tileWidth + 8));
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setSpacing(0);
    list_->setGridSize(QSize(tileWidth + 8, kDueTileHeight + 8));
    delegate_->setTileSize(QSize(tileWidth + 8, kDueTileHeight + 8));
    // Rows round up: 7 cards at 3 per row need (7 + 2) / 3 = 3 rows. No cards leave just the 4 px.
    list_->setFixedHeight(((count + perRow - 1) / perRow) * (kDueTileHeight + 8) + 4);
  } else {
    // Flow, wrapping and grid size set explicitly for the grid outlast a change of view mode, so
    // each is put back here when the window narrows.
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(false);
    list_->setGridSize({});
    delegate_->setTileSize({});
    list_->setFixedHeight(count * kDueItemExtent + 4);
  }
  list_->doItemsLayout();
  // The list stands centred in the content (12 from the viewport's sides); a grid's card sits 4 inside its cell.
  const int viewportWidth = scroll_->viewport()->width();
  // For a viewport of 1424 and a list of 1200, the left edge is 12 + (1400 - 1200) / 2 = 112. A
  // grid's inset of 4 makes the cards run from 116 to 1308, and a header 1424 wide gets margins of
  // 116 on both sides.
  const int listLeft = kDueContentMargin + std::max(0, (viewportWidth - 2 * kDueContentMargin - width) / 2);
  const int inset = width > kDueGridFrom ? kDueTileInset : 0;
  const int cardsLeft = listLeft + inset;
  const int cardsRight = listLeft + width - inset;
  header_->setSideMargins(cardsLeft, std::max(0, header_->width() - cardsRight));
}

void ReminderPage::onCardAction(int row, DueCardAction action, int trailIndex) {
  if (row < 0 || row >= int(shown_.size())) return;
  // Copied, because a rebuild during the action replaces shown_ and would leave a reference
  // dangling.
  const DueEntry entry = shown_[row];
  switch (action) {
    case DueCardAction::open:
      return openUnitTabView(entry.contract, 3);
    case DueCardAction::avatar:
      return openUnitTabView(entry.contract, 1);
    case DueCardAction::record:
      return recordPayment(entry);
    case DueCardAction::message:
      return textTenant(entry);
    case DueCardAction::call:
      return callTenant(QString::fromStdString(entry.tenant.tenantPhone.value_or("")));
    case DueCardAction::trail: {
      // The same walk that gave the card its trail, so the index matches; the bounds check covers
      // units that changed since the card was built.
      const auto trail = ancestorsOf(entry.contract.propertyId);
      if (trailIndex >= 0 && trailIndex < int(trail.size())) navigateToUnit(trail[trailIndex], trail);
      return;
    }
  }
}

// Without the offer hook or a ledger to find past cycles in, it goes straight to the recorder.
void ReminderPage::recordPayment(DueEntry entry) {
  if (!deps_.offerPastPayments || !loadedLedger_) {
    recorder_->recordDueEntry(entry);
    return;
  }
  QPointer<ReminderPage> self(this);
  const std::string contractId = entry.contract.contractId.value_or("");
  // The offer takes the entry and ledger by reference, so this closure holds both and has to
  // outlive the task it returns. The ledger is the one held at the tap, even if another loads
  // meanwhile.
  auto run = [self, offer = deps_.offerPastPayments, entry, ledger = loadedLedger_->data](
                 std::function<void(std::vector<PaymentModel>)> onBulk, std::function<void()> onSingle) {
    return offer(self, entry, *ledger, std::move(onBulk), std::move(onSingle));
  };
  auto send = [self, contractId](std::vector<PaymentModel> payments) {
    if (self && self->lease_) self->lease_->add(BulkRecordPaymentsEvent{std::move(payments), contractId});
  };
  // Declining the bulk offer joins the same path as a recording without an offer.
  auto single = [self, entry] {
    if (self) self->recorder_->recordDueEntry(entry);
  };
  runGuardedPastPayments(this, pastPayments_, contractId, std::move(run), std::move(send), std::move(single));
}

void ReminderPage::callTenant(const QString& phone) {
  auto flow = [](QPointer<ReminderPage> self, QString phone) -> QCoro::Task<> {
    // Declared before the dialog is made because onConfirm refers to it. The reference stays valid
    // while the dialog is open, as the suspended frame holds the variable.
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("confirmCall"),
                            .message = "Call " + phone + "?",
                            .confirmLabel = "call",
                            .cancelLabel = "cancel",
                            .accentColor = QColor(0x43A047),
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                            .icon = icons::notifications()});
    dialog->setObjectName("confirmCallDialog");
    const auto answer = co_await showAppDialog(self, dialog);
    // A dialog closed without confirming gives no answer or a false one, and either ends the flow.
    if (!self || !answer || !answer->toBool()) co_return;
    QUrl url;
    url.setScheme("tel");
    url.setPath(phone);
    if (!co_await urlLauncher().launch(url, LaunchMode::platformDefault) && self)
      showToast(self, translate("cannotOpenUrl"), {.isError = true});
  };
  flow(QPointer<ReminderPage>(this), phone);
}

void ReminderPage::textTenant(const DueEntry& entry) {
  // The message and phone are worked out before the coroutine starts, so nothing in it depends on
  // the caller's entry.
  const QString message = buildReminderMessage(entry.dueDate, entry.tenant, shownAmount(entry), now(),
                                               deps_.baseCurrencySymbol ? deps_.baseCurrencySymbol() : std::nullopt);
  const QString phone = QString::fromStdString(entry.tenant.tenantPhone.value_or(""));
  auto flow = [](QPointer<ReminderPage> self, QString phone, QString message) -> QCoro::Task<> {
    // The dialog gets a plain pointer, so the frame owns the controller for as long as the dialog
    // is awaited.
    auto controller = std::make_unique<TextController>(message);
    // Stays empty unless the user sends, which tells a closed dialog from a sent text.
    auto sent = std::make_shared<std::optional<QString>>();
    QPointer<SendMessageDialog> dialog;
    dialog = new SendMessageDialog({.title = "sendMessage",
                                    .controller = controller.get(),
                                    .onSend = [sent](const QString& text) { *sent = text; }});
    dialog->setObjectName("sendMessageDialog");
    co_await showAppDialog(self, dialog);
    if (!self || !*sent) co_return;
    QUrl url;
    url.setScheme("sms");
    url.setPath(phone);
    // Encoded by hand so that characters such as & or # stay inside the body: "Rent & fees"
    // becomes body=Rent%20%26%20fees.
    url.setQuery("body=" + QString::fromUtf8(QUrl::toPercentEncoding((*sent)->trimmed())), QUrl::StrictMode);
    if (!co_await urlLauncher().launch(url, LaunchMode::platformDefault) && self)
      showToast(self, translate("cannotOpenUrl"), {.isError = true});
  };
  flow(QPointer<ReminderPage>(this), phone, message);
}

void ReminderPage::navigateToUnit(const PropertyModel& node, const std::vector<PropertyModel>& chain) {
  if (deps_.resetCatalogueFilters) deps_.resetCatalogueFilters();
  std::vector<Breadcrumb> trail{{translate("navHome"), "/home", {}}};
  auto at = std::find_if(chain.begin(), chain.end(), [&](const PropertyModel& p) { return p.propertyId == node.propertyId; });
  if (at == chain.end()) return;
  // Expects the chain from the outermost unit inwards and stops after the tapped one. For site,
  // building, floor with the building tapped, the trail is home, the site at /buildings and the
  // building at /floors. Units of other types add no crumb.
  for (auto it = chain.begin(); it != std::next(at); ++it) {
    const std::string type = it->propertyType.value_or("");
    QString route;
    if (type == "site") route = "/buildings";
    else if (type == "building") route = "/floors";
    else if (type == "floor") route = "/rooms";
    if (route.isEmpty()) continue;
    const QString name = QString::fromStdString(it->propertyName);
    trail.push_back({name, route,
                     {{"parentId", QString::fromStdString(it->propertyId.value_or(""))},
                      {"title", name},
                      {"propertyType", QString::fromStdString(type)}}});
  }
  if (deps_.setBreadcrumbTrail) deps_.setBreadcrumbTrail(trail);
  NavigationService::instance().goToTab(NavigationService::kCatalogueTab);
}

void ReminderPage::openUnitTabView(const ContractModel& contract, int initialTab) {
  if (!contract.propertyId || !deps_.openUnitTabView) return;
  // Both values are taken before the view opens, to compare with the ledger found on return.
  const std::size_t before = loadedLedger_ ? loadedLedger_->contracts().size() : 0;
  const bool heldBefore = ledger_ && std::holds_alternative<LedgerLoaded>(ledger_->state());
  QPointer<ReminderPage> self(this);
  deps_.openUnitTabView(this, contract, initialTab, [self, before, heldBefore] {
    if (!self || !self->ledger_) return;
    const auto* now = std::get_if<LedgerLoaded>(&self->ledger_->state());
    // Skips the fetch when the bloc holds a ledger without a propertyId that was either loaded
    // meanwhile or has as many contracts as before. With 12 contracts before, 12 on return fetch
    // nothing and 13 fetch again.
    const bool fresh = now && !now->propertyId && (!heldBefore || now->contracts().size() == before);
    if (!fresh) self->ledger_->add(FetchLedgerEvent{});
  });
}

}  // namespace tenvora
