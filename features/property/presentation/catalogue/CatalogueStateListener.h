#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "features/property/presentation/PropertyState.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/sync/presentation/SyncState.h"

namespace tenvora {

// What the listener reads and changes on the page. The page fills it; tests fill it with recorders.
struct CataloguePageHooks {
  // Reads, at the moment of the reaction.
  std::function<bool()> isShown;
  std::function<bool()> isOnTop;
  std::function<bool()> awaitingRemote;
  std::function<const std::vector<PropertyModel>&()> currentProperties;
  std::function<bool()> isLandlord;
  std::function<std::optional<std::string>()> userId;
  // Changes.
  std::function<void(bool)> setRefreshing;
  // The page makes its maps of the list only when it differs from the one shown; true when it did.
  std::function<bool(std::vector<PropertyModel>)> applyProperties;
  std::function<void()> clearAwaitingRemote;
  std::function<void(std::set<std::string>)> setAccessibleIds;
  std::function<void()> refreshAll;
  std::function<void()> onTrailChanged;
  std::function<void()> maybeStartTour;
  std::function<void()> recomputeSearchResults;
  // A new device's first fetch: whether it is out (a local list meanwhile is stale), and taking its remote
  // answer (an empty one says nothing).
  std::function<bool()> firstFetchPending;
  std::function<bool()> takeFirstFetch;
  // Messages.
  enum class Toast { success, error, loading };
  std::function<void(const QString& text, Toast kind)> showToast;
  std::function<void()> dismissToast;
  std::function<void(SyncAction)> showSyncResult;
  // Runs fn after the delay, unless the page is gone by then (the page checks isShown itself too).
  std::function<void(std::chrono::milliseconds, std::function<void()>)> later;
};

// The success text of a property operation ("Property created" and its siblings), translated.
QString operationSnackText(OperationType operation);

// Turns the states of the catalogue's sources into page changes. Holds no state of its own but the last
// trail and filter values it compared against and the toast held back for an invited user.
class CatalogueStateListener {
 public:
  CatalogueStateListener(CataloguePageHooks hooks, CatalogueNeighbours neighbours, CatalogueTimings timings);

  void onPropertyState(const PropertyState& state);
  void onSyncState(const SyncState& state);
  void onTrailState(const BreadcrumbState& state);
  void onFilterState(const CatalogueFilterState& state);
  void onUserAccessSettled(const UserAccessOutcome& outcome);
  void onLeasesSettled(bool propertiesLoading);

  // Asks the summary counts of each node type, site first.
  void refreshSummaryCounts();
  const std::optional<QString>& pendingToast() const { return pendingToast_; }

 private:
  void onPropertiesLoaded(const PropertiesLoaded& loaded);

  CataloguePageHooks h_;
  CatalogueNeighbours n_;
  CatalogueTimings t_;
  std::vector<Breadcrumb> lastTrail_;
  CatalogueFilterState lastFilter_;
  std::optional<QString> pendingToast_;
};

}  // namespace tenvora
