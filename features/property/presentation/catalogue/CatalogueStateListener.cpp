/*
 * Turns the states of properties, sync, trail, filters, access rights and leases into calls on the
 * page's hooks, and asks the neighbouring features for fresh data. Results of operations and syncs
 * wait for the reaction time and check that the page is still shown before they touch its toasts.
 * A loaded list is applied at once, but for a user whose rights are not loaded its success toast
 * is held until onUserAccessSettled(). Between calls only that held text, the last trail and the
 * last filter state are kept.
 */
#include "features/property/presentation/catalogue/CatalogueStateListener.h"

#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "core/ui/messages/SyncResultToast.h"

namespace tenvora {

QString operationSnackText(OperationType operation) {
  switch (operation) {
    case OperationType::create: return translate("propertyCreated");
    case OperationType::read: return translate("propertyFetchedSuccessfully");
    case OperationType::update: return translate("propertyUpdated");
    case OperationType::delete_: return translate("propertyDeleted");
  }
  return {};
}

// The last trail starts as home, so a first trail state at home counts as no change.
CatalogueStateListener::CatalogueStateListener(CataloguePageHooks hooks, CatalogueNeighbours neighbours,
                                               CatalogueTimings timings)
    : h_(std::move(hooks)), n_(std::move(neighbours)), t_(timings), lastTrail_(BreadcrumbState::home().trail) {}

// Four requests, one for each type; nothing happens when the hook is unset.
void CatalogueStateListener::refreshSummaryCounts() {
  if (!n_.requestPropertyCounts) return;
  for (auto type : {PropertyType::site, PropertyType::building, PropertyType::floor, PropertyType::room})
    n_.requestPropertyCounts(type);
}

void CatalogueStateListener::onPropertyState(const PropertyState& state) {
  // States from another source, or with none, are not for this page.
  if (sourceOf(state) != std::optional<std::string>(kMainCatalogueSource)) return;
  if (const auto* loading = std::get_if<PropertyLoading>(&state)) {
    h_.setRefreshing(true);
    // Reading the local store turns on the refreshing mark but shows no loading toast, even when
    // the state carries a message.
    const bool localRead = loading->operation == OperationType::read && !loading->remoteRefresh;
    if (loading->message && !loading->message->empty() && !localRead)
      h_.showToast(translate(QString::fromStdString(*loading->message)), CataloguePageHooks::Toast::loading);
    return;
  }
  if (const auto* loaded = std::get_if<PropertiesLoaded>(&state)) {
    onPropertiesLoaded(*loaded);
    return;
  }
  if (const auto* success = std::get_if<PropertyOperationSuccess>(&state)) {
    const OperationType op = success->operation;
    // The operation is copied because the state is only a reference and may be gone when the
    // delayed call runs.
    h_.later(t_.reaction, [this, op] {
      if (!h_.isShown()) return;
      h_.dismissToast();
      h_.setRefreshing(false);
      h_.showToast(operationSnackText(op), CataloguePageHooks::Toast::success);
      if (h_.isShown()) refreshSummaryCounts();
    });
    return;
  }
  if (const auto* failure = std::get_if<PropertyFailure>(&state)) {
    const QString message = QString::fromStdString(failure->message);
    h_.later(t_.reaction, [this, message] {
      if (!h_.isShown()) return;
      h_.dismissToast();
      h_.setRefreshing(false);
      h_.showToast(message, CataloguePageHooks::Toast::error);
    });
  }
}

void CatalogueStateListener::onPropertiesLoaded(const PropertiesLoaded& loaded) {
  // Until the first fetch has ended, a local result is dropped before it changes anything.
  if (!loaded.remoteRefresh && h_.firstFetchPending && h_.firstFetchPending()) return;
  // The guard holds back only the remote answer of a Fetch, and is disarmed by it: the local reload it
  // starts is applied whatever it holds, so the guard can never start a second reload.
  if (loaded.remoteRefresh && h_.awaitingRemote()) {
    h_.clearAwaitingRemote();
    // An empty remote answer while the page shows nodes is not applied; everything is read again
    // instead. An empty answer on an empty page goes through.
    if (loaded.properties.empty() && !h_.currentProperties().empty()) {
      appLog("Ignoring empty remote properties to avoid flicker.", LogLevel::warning);
      h_.dismissToast();
      h_.setRefreshing(false);
      h_.refreshAll();
      return;
    }
  }
  if (n_.updateLedgerProperties) n_.updateLedgerProperties(loaded.properties);
  const bool landlord = h_.isLandlord();
  // A landlord never waits, and without the hook the rights count as loaded. Only an invited user
  // whose rights are reported as not loaded makes this false.
  const bool ready = landlord || !n_.userAccessLoaded || n_.userAccessLoaded();
  const bool waiting = !ready;
  if (waiting) appLog("Waiting for access rights...", LogLevel::info);
  const bool changed = h_.applyProperties(loaded.properties);
  // While rights are awaited the mark stays on; onUserAccessSettled() turns it off.
  h_.setRefreshing(waiting);
  // Must follow applyProperties(), so that the results come from the new list.
  h_.recomputeSearchResults();
  const auto user = h_.userId();
  if (loaded.remoteRefresh && user && !landlord && n_.requestUserAccess) n_.requestUserAccess(*user);
  // A new device's first fetch that finds nothing says nothing (the member's held toast already waits for a list).
  const bool quiet = loaded.remoteRefresh && h_.takeFirstFetch && h_.takeFirstFetch() && loaded.properties.empty();
  if (loaded.remoteRefresh) {
    if (waiting) {
      // Held for onUserAccessSettled(), which shows it in place of the loading toast below.
      pendingToast_ = translate("propertiesLoaded");
      h_.showToast(translate("fetchingAccessRights"), CataloguePageHooks::Toast::loading);
    } else if (quiet) {
      h_.dismissToast();
    } else {
      h_.showToast(translate("propertiesLoaded"), CataloguePageHooks::Toast::success);
    }
  }
  // The same list again: the counts holder refreshes itself on the data changes that led here, and four
  // recounts of the whole portfolio would only stall the window.
  if (changed) refreshSummaryCounts();
  h_.onTrailChanged();
  h_.maybeStartTour();
}

void CatalogueStateListener::onSyncState(const SyncState& state) {
  // Unlike the property states, sync states are ignored from the start unless the page is on top.
  if (!h_.isOnTop()) return;
  if (std::holds_alternative<SyncInProgress>(state)) {
    h_.setRefreshing(true);
    h_.showToast(translate("syncing"), CataloguePageHooks::Toast::loading);
  } else if (const auto* ok = std::get_if<SyncSucceeded>(&state)) {
    const SyncAction action = ok->action;
    h_.later(t_.reaction, [this, action] {
      if (!h_.isShown()) return;
      h_.dismissToast();
      h_.setRefreshing(false);
      h_.showSyncResult(action);
      if (const auto user = h_.userId(); user && n_.requestUserAccess) n_.requestUserAccess(*user);
    });
  } else if (const auto* failed = std::get_if<SyncFailed>(&state)) {
    const QString message = syncFailureText(failed->kind, failed->total, failed->queued, failed->refused);
    h_.later(t_.reaction, [this, message] {
      if (!h_.isShown()) return;
      h_.dismissToast();
      h_.setRefreshing(false);
      h_.showToast(message, CataloguePageHooks::Toast::error);
    });
  }
}

void CatalogueStateListener::onTrailState(const BreadcrumbState& state) {
  // A state that repeats the same trail must not make the page react again.
  if (state.trail == lastTrail_) return;
  lastTrail_ = state.trail;
  h_.onTrailChanged();
}

void CatalogueStateListener::onFilterState(const CatalogueFilterState& state) {
  // Only switching the search on or off recomputes here; other filter changes are just remembered.
  const bool changed = state.searchActive != lastFilter_.searchActive;
  lastFilter_ = state;
  if (changed) h_.recomputeSearchResults();
}

void CatalogueStateListener::onUserAccessSettled(const UserAccessOutcome& outcome) {
  // A failed read keeps the rights already shown: an empty set would hide every node of an invited user.
  if (outcome.propertyIds) h_.setAccessibleIds(*outcome.propertyIds);
  // Without a held toast a failed load passes without a message.
  if (pendingToast_) {
    const bool failed = !outcome.propertyIds;
    const QString text = failed ? QString::fromStdString(outcome.error) : *pendingToast_;
    // Cleared before the delayed call, which has its own copy, so a second load that ends
    // meanwhile does not show the toast twice.
    pendingToast_.reset();
    h_.later(t_.reaction, [this, text, failed] {
      if (!h_.isShown()) return;
      h_.dismissToast();
      if (failed) h_.showToast(text, CataloguePageHooks::Toast::error);
      else if (!h_.currentProperties().empty()) h_.showToast(text, CataloguePageHooks::Toast::success);
    });
  }
  // Runs after a failure too, so the wait for access rights always ends.
  h_.setRefreshing(false);
  h_.onTrailChanged();
}

// Results are recomputed whenever leases settle, but the refreshing mark stays on while properties
// are still loading.
void CatalogueStateListener::onLeasesSettled(bool propertiesLoading) {
  h_.recomputeSearchResults();
  if (!propertiesLoading) h_.setRefreshing(false);
}

}  // namespace tenvora
