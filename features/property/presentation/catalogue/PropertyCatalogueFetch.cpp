#include "features/property/presentation/catalogue/PropertyCataloguePage.h"

#include <QPointer>

#include <utility>

#include "core/foundation/AppLog.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/navigation/RouteArgs.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/domain/CatalogueSearch.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyEvent.h"
#include "features/property/presentation/PropertyReloadAnswer.h"
#include "features/property/presentation/catalogue/ConfirmationDialog.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/sync/presentation/SyncEvent.h"

namespace tenvora {

void PropertyCataloguePage::refreshAll() {
  const auto user = userId();
  if (user) {
    if (!isLandlord() && d_.neighbours.requestUserAccess) d_.neighbours.requestUserAccess(*user);
    if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
      bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), false});
    if (d_.neighbours.fetchLeases) d_.neighbours.fetchLeases(false);
    fetchLedger();
  } else if (isRefreshing_) {
    setRefreshing(false);
  }
}

QCoro::Task<> PropertyCataloguePage::fetchFromBackend() {
  QPointer<PropertyCataloguePage> self(this);
  if (!userId()) {
    setRefreshing(false);
    co_return;
  }
  if (isRefreshing_) co_return;
  const bool ok = co_await showConfirmationDialog(this, fetchConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  sendRemoteFetch();
}

void PropertyCataloguePage::sendRemoteFetch() {
  setRefreshing(true);
  awaitingRemote_ = true;
  if (d_.neighbours.clearTotalCounts) d_.neighbours.clearTotalCounts();
  if (d_.neighbours.requestTeamGrants) d_.neighbours.requestTeamGrants();
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), true});
  if (d_.neighbours.fetchLeases) d_.neighbours.fetchLeases(true);
  setRefreshing(false);
}

// A user on a new device has nothing here to show and nothing to lose: the first showing receives from the
// backend once, as a confirmed Fetch does, without the warning. A failure is shown once and not repeated.
// Until its answer the page shows the loading animation, not an empty state.
bool PropertyCataloguePage::isNewDevice() const {
  const auto user = userId();
  return user && d_.neighbours.isNewDevice && d_.neighbours.isNewDevice(*user, isLandlord());
}

void PropertyCataloguePage::maybeFirstFetch() {
  if (firstFetchAsked_ || !userId() || !d_.neighbours.isNewDevice) return;
  firstFetchAsked_ = true;
  if (!isRefreshing_ && isNewDevice()) {
    appLog("Nothing of this user on the device yet: receiving from the backend once.", LogLevel::info);
    (void)firstFetch();
    return;
  }
  // The local list held back for this decision.
  if (!hasLoaded_) refreshAll();
}

QCoro::Task<> PropertyCataloguePage::firstFetch() {
  QPointer<PropertyCataloguePage> self(this);
  auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr;
  if (!bloc) co_return;
  auto failed = std::make_shared<bool>(false);
  QPointer<ReloadWait> wait = new ReloadWait(this, [bloc, failed](std::function<void()> answered) {
    return bloc->listen([answered = std::move(answered), failed](const PropertyState& state) {
      if (sourceOf(state) != std::optional<std::string>(kMainCatalogueSource)) return;
      const auto* loaded = std::get_if<PropertiesLoaded>(&state);
      *failed = std::holds_alternative<PropertyFailure>(state);
      if ((loaded && loaded->remoteRefresh) || *failed) answered();
    });
  });
  firstFetchAnswerDue_ = true;
  hasLoaded_ = false;
  rebuildContent();
  sendRemoteFetch();
  co_await ReloadWait::untilAnswered(wait);
  // Refused or offline: the local list (the empty state) shows, and the failure's toast says why.
  if (!self || !*failed) co_return;
  firstFetchAnswerDue_ = false;
  refreshAll();
}

// The pull's question: the fetch warning (nothing while busy or signed out).
QCoro::Task<bool> PropertyCataloguePage::confirmPullFetch() {
  if (!userId()) {
    setRefreshing(false);
    co_return false;
  }
  if (isRefreshing_) co_return false;
  QPointer<PropertyCataloguePage> self(this);
  const bool ok = co_await showConfirmationDialog(this, fetchConfirmation(), d_.timings.dialogReturn);
  co_return ok && self && !isRefreshing_;
}

// The confirmed pull: the fetch, ended by the catalogue's answer.
QCoro::Task<> PropertyCataloguePage::pullToFetch() {
  QPointer<ReloadWait> wait =
      new ReloadWait(this, listenForReload(d_.propertyBloc ? d_.propertyBloc() : nullptr, kMainCatalogueSource));
  sendRemoteFetch();
  co_await ReloadWait::untilAnswered(wait);
}

QCoro::Task<> PropertyCataloguePage::requestBackup() {
  QPointer<PropertyCataloguePage> self(this);
  if (isRefreshing_) co_return;
  const bool ok = co_await showConfirmationDialog(this, backupConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  setRefreshing(true);
  if (auto sync = d_.syncBloc ? d_.syncBloc() : nullptr) sync->add(SyncRequested{});
}

QCoro::Task<> PropertyCataloguePage::requestDeleteProperty(PropertyModel node, bool allowed) {
  QPointer<PropertyCataloguePage> self(this);
  if (!allowed || !node.propertyId) co_return;
  const bool ok = co_await showConfirmationDialog(this, deleteConfirmation(), d_.timings.dialogReturn);
  if (!ok || !self) co_return;
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(DeleteProperty{*node.propertyId, std::string(kMainCatalogueSource)});
}

void PropertyCataloguePage::refreshCards() {
  if (!isVisible()) {
    cardsPending_ = true;
    return;
  }
  for (QWidget* p : pager_->pages())
    if (auto* list = qobject_cast<PropertyListView*>(p)) list->refreshCards(leaseFacts_, logFigures_);
  // The search results show the same cards.
  if (searchTree_) rebuildContent();
}

void PropertyCataloguePage::reloadLogFigures() {
  if (!d_.neighbours.readOpenLogs) return;
  // A failed read keeps the figures there are.
  if (auto rows = d_.neighbours.readOpenLogs()) logFigures_ = std::make_shared<const CatalogueLogFigures>(*rows, descendants_);
}

void PropertyCataloguePage::delayedRefresh() {
  const auto user = userId();
  if (user && d_.session && d_.session->role() && !isLandlord() && d_.neighbours.requestUserAccess)
    d_.neighbours.requestUserAccess(*user);
  if (auto bloc = d_.propertyBloc ? d_.propertyBloc() : nullptr)
    bloc->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), false});
  if (d_.neighbours.fetchLedger) d_.neighbours.fetchLedger();
}

void PropertyCataloguePage::fetchLedger() {
  if (!d_.neighbours.fetchLedger) return;
  // The ledger is shared with the unit pages: a hidden catalogue leaves it alone until it shows.
  if (!isVisible()) {
    ledgerPending_ = true;
    return;
  }
  ledgerPending_ = false;
  d_.neighbours.fetchLedger();
}

}  // namespace tenvora
