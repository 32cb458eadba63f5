#pragma once
#include <any>
#include <chrono>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"
#include <QCoroTask>
#include <QString>

#include "features/property/domain/PropertyModel.h"
#include "features/property/presentation/catalogue/CatalogueLeaseFacts.h"
#include "features/property/presentation/catalogue/CatalogueLogFigures.h"
#include "features/property/presentation/catalogue/PropertyStatChips.h"

class QWidget;

namespace tenvora {

class BreadcrumbHolder;
class CatalogueFilterHolder;
class PropertyBloc;
class ShowcaseFlags;
class SyncBloc;
class UserSession;

// The end of a load of the signed-in user's grants: the granted ids, or none and the message when it failed.
struct UserAccessOutcome {
  std::optional<std::set<std::string>> propertyIds;
  std::string error;
};

// What the catalogue asks of features that are built beside it (leases, ledger, team access, summary
// counts, ads). Each is optional: an unset hook means the feature is not in this build and the catalogue
// skips that step.
struct CatalogueNeighbours {
  // Team access: load the grants of one user, and of the owner's whole team.
  std::function<void(const std::string& userId)> requestUserAccess;
  std::function<void()> requestTeamGrants;
  // Whether the signed-in user's grants are loaded, and the end of each load (the access wait ends either way).
  std::function<bool()> userAccessLoaded;
  std::function<Subscription(std::function<void(const UserAccessOutcome&)>)> onUserAccessSettled;
  // Leases and the ledger.
  std::function<void(bool sync)> fetchLeases;
  std::function<void()> fetchLedger;
  std::function<void(const std::vector<PropertyModel>&)> updateLedgerProperties;
  std::function<Subscription(std::function<void()>)> onLeasesSettled;
  // Summary counts of one node type, and the totals cache.
  std::function<void(PropertyType)> requestPropertyCounts;
  std::function<void()> clearTotalCounts;
  // Offers an interstitial and calls back when its flow has ended (at once when none is due).
  std::function<void(QWidget* context, std::function<void()> done)> showInterstitial;
  // The "contract", "agreement" and "payment" of a lease record (CatalogueLease::record) for the per-unit tab view.
  std::function<void(const std::any& record, std::map<std::string, std::any>& arguments)> addLeaseArguments;
  // The lease and ledger snapshot, and its changes.
  std::function<std::shared_ptr<const CatalogueLeaseFacts>()> leaseFacts;
  std::function<Subscription(std::function<void()>)> onLeaseFactsChanged;
  // The summary counts of the dashboard's holder now, their changes, and one node's request.
  std::function<std::shared_ptr<const CatalogueCounts>()> summaryCounts;  // shared: cards read it often
  std::function<Subscription(std::function<void()>)> onSummaryChanged;
  std::function<void(PropertyType, const std::string& nodeId)> requestNodeCounts;
  // Every open issue and expense of the local store in one read; none when the read failed.
  std::function<std::optional<std::vector<OpenLogRow>>()> readOpenLogs;
  // The listed nodes with unpaid expenses, with their count and total; none when the query failed.
  std::function<QCoro::Task<std::optional<UnresolvedExpenseSummary>>(std::vector<PropertyModel>)> unresolvedExpenseProperties;
  // An amount in the user's display currency.
  std::function<QCoro::Task<QString>(double)> formatAmount;
  // Opens "/team-management" (landlords only).
  std::function<void(QWidget* context)> openTeamManagement;
  // Whether this device holds nothing of the user's yet: no queued request, and no property of a landlord's
  // own or no grant row of a member's. The catalogue then receives once without asking.
  std::function<bool(const std::string& userId, bool landlord)> isNewDevice;
  // Opens the application's side drawer over the page (narrow windows offer its button).
  std::function<void(QWidget* page)> openDrawer;
};

// The catalogue's waits, as named values so tests can shorten them.
struct CatalogueTimings {
  std::chrono::milliseconds reaction{100};      // state results before they touch toasts
  std::chrono::milliseconds dialogReturn{250};  // a confirmed dialog answers after this
  std::chrono::milliseconds trailFollow{300};   // the page view follows the trail
  std::chrono::milliseconds crumbTap{400};      // a tap on a crumb animates the levels
  std::chrono::milliseconds searchDebounce{150};  // the search runs this long after the last keystroke
};

// Everything the catalogue page reads, handed down by the page's registration.
struct CatalogueDeps {
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc{};
  std::function<std::shared_ptr<SyncBloc>()> syncBloc{};
  std::shared_ptr<UserSession> session{};
  std::shared_ptr<BreadcrumbHolder> breadcrumbs{};
  std::shared_ptr<CatalogueFilterHolder> filters{};
  CatalogueNeighbours neighbours{};
  CatalogueTimings timings{};
  std::shared_ptr<ShowcaseFlags> showcase{};  // none: no guided tour
};

}  // namespace tenvora
