/*
 * Assembles everything the catalogue needs from other features, as closures over the blocs and
 * services found in the registry. A service that is not registered leaves its hook unset, so the
 * catalogue works with whatever is there. Lease and ledger data take a longer way: LeaseFeed
 * listens to both blocs, merges their states into one cached snapshot and tells its subscribers
 * when that snapshot is out of date. Readers then ask for the facts again, which builds them anew.
 */
#include "app/catalogue/CatalogueWiring.h"

#include "app/providers/AppProviders.h"
#include "core/data/models/Property.h"
#include "core/data/models/UserPropertyAccess.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/settings/domain/CurrencyDisplayService.h"
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {
namespace {

CatalogueTenant tenantOf(const TenantModel& t) { return {t.tenantId, t.tenantFirstName, t.tenantLastName}; }

// Flattens a lease record into the fields the cards read and keeps the whole record beside them.
// The tenant stays unset when the record has none.
CatalogueLease leaseOf(const LeaseRecord& r) {
  CatalogueLease l;
  l.propertyId = r.contract.propertyId;
  l.propertyType = r.contract.propertyType;
  l.contractOpen = r.contract.isOpen();
  l.contractHasEndDate = r.contract.contractEndDate.has_value();
  if (r.tenant) l.tenant = tenantOf(*r.tenant);
  l.record = r;
  return l;
}

// The lease and ledger states turned into the catalogue's snapshot, made again on each change of either.
class LeaseFeed {
 public:
  LeaseFeed(std::function<std::shared_ptr<LeaseBloc>()> leases, std::function<std::shared_ptr<LedgerBloc>()> ledger)
      : leases_(std::move(leases)), ledger_(std::move(ledger)) {}

  // Attaches before building, so that a change arriving after the build clears the cache. The
  // snapshot is built on the first call after a change and shared until the next one; a reader
  // holding an older one keeps it intact.
  std::shared_ptr<const CatalogueLeaseFacts> facts() {
    attach();
    if (!facts_) facts_ = build();
    return facts_;
  }
  Subscription onChanged(std::function<void()> changed) {
    attach();
    return changed_.subscribe([changed = std::move(changed)](const bool&) { changed(); });
  }

 private:
  // Subscribes on first use rather than in the constructor, so wiring the catalogue does not
  // resolve the blocs. The flag is set before listening and keeps a second call from subscribing
  // twice.
  void attach() {
    if (attached_) return;
    attached_ = true;
    // Captures the feed by plain pointer, so the feed must stay at one address, which the shared
    // pointer in catalogueDeps gives it.
    const auto changed = [this] {
      // The cache is cleared before publishing; otherwise a subscriber that calls facts() from its
      // callback would get the old snapshot.
      facts_.reset();
      changed_.publish(true);
    };
    if (leases_) subscriptions_.push_back(leases_()->listen([changed](const LeaseState&) { changed(); }));
    if (ledger_)
      subscriptions_.push_back(ledger_()->listen([this, changed](const LedgerState&) {
        // A reload, a unit's ledger or the held ledger given again change nothing on the cards.
        const LedgerLoaded* shown = shownLedger();
        const std::optional<std::uint64_t> revision = shown ? std::optional(shown->revision) : std::nullopt;
        // With revision 7 shown, a state that still leads to the load with revision 7 ends here;
        // revision 8, or no load at all, goes on to clear the facts.
        if (revision == shownRevision_) return;
        shownRevision_ = revision;
        changed();
      }));
  }

  // Reads both holders as they are now. An absent bloc, or one with nothing loaded, leaves its
  // flags false and its lists empty, so readers can tell "not loaded" from "loaded and empty".
  std::shared_ptr<const CatalogueLeaseFacts> build() const {
    auto f = std::make_shared<CatalogueLeaseFacts>();
    if (leases_) {
      const LeaseState s = leases_()->state();
      f->leaseLoading = std::holds_alternative<LeaseLoading>(s);
      if (const auto* loaded = std::get_if<LeasesLoaded>(&s)) {
        f->leasesLoaded = true;
        for (const auto& r : loaded->leases) f->leases.push_back(leaseOf(r));
      }
    }
    if (ledger_) {
      if (const LedgerLoaded* loaded = shownLedger(); loaded && loaded->data) {
        f->ledgerLoaded = true;
        for (const auto& u : loaded->occupancy.leases())
          if (u.contract.propertyId) f->unitLeases.emplace(*u.contract.propertyId, leaseOf(u.asLeaseRecord()));
        for (const auto& [id, tenants] : loaded->occupancy.tenantsByProperty()) {
          // Tenants without a property have no node to appear under.
          if (!id) continue;
          auto& list = f->tenantsByNode[*id];
          for (const auto& t : tenants) list.push_back(tenantOf(t));
        }
        for (const auto& [id, p] : loaded->occupancy.propertiesById()) f->ledgerParents[id] = p.parentId;
        for (const auto& c : loaded->contracts()) {
          // Only these four fields are carried over; the rest of the contract keeps its default
          // values. Code that needs another field from the snapshot must have it copied here
          // first. The tenants below are treated the same way.
          Contract stored;
          stored.contractId = c.contractId;
          stored.tenantId = c.tenantId;
          stored.propertyId = c.propertyId;
          stored.contractEndedOn = c.contractEndedOn;
          f->ledger.contracts.push_back(std::move(stored));
        }
        for (const auto& t : loaded->tenants()) {
          Tenant stored;
          stored.tenantId = t.tenantId;
          stored.tenantFirstName = t.tenantFirstName;
          stored.tenantLastName = t.tenantLastName;
          stored.businessName = t.businessName;
          stored.propertyId = t.propertyId;
          f->ledger.tenants.push_back(std::move(stored));
        }
      }
    }
    return f;
  }

  // The ledger the facts show: the whole portfolio's latest load, which stays while a reload runs or a unit's
  // ledger is read; a unit's load only while there is no whole one.
  const LedgerLoaded* shownLedger() const {
    // The returned pointer leads into the holder's own data, so use it at once and do not keep it
    // across a state change.
    const auto ledger = ledger_();
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state());
    // A load without a propertyId is the whole portfolio. If the state is one unit's load, or not
    // a load, the held one is preferred, and the unit's load or null is the last resort.
    if (loaded && !loaded->propertyId) return loaded;
    if (const auto& held = ledger->heldLoad()) return &*held;
    return loaded;
  }

  std::function<std::shared_ptr<LeaseBloc>()> leases_;
  std::function<std::shared_ptr<LedgerBloc>()> ledger_;
  std::optional<std::uint64_t> shownRevision_;  // of the ledger load the facts were made of
  std::shared_ptr<const CatalogueLeaseFacts> facts_;
  Broadcast<bool> changed_;
  // Declared after the cache and the broadcast that the callbacks use, so it is destroyed before
  // them.
  std::vector<Subscription> subscriptions_;
  bool attached_ = false;
};

}  // namespace

// Resolves registry services now but takes the blocs as accessors, called when a hook runs.
// Registration must therefore be finished before this call: a service added later is not picked
// up.
CatalogueDeps catalogueDeps(AppProviders& providers) {
  CatalogueDeps deps{.propertyBloc = providers.lazy<PropertyBloc>(),
                     .syncBloc = providers.lazy<SyncBloc>(),
                     .session = providers.userSession()};
  auto& registry = providers.registry();
  // The one trail and the one filter holder, which other screens steer too.
  if (registry.isRegistered<BreadcrumbHolder>()) deps.breadcrumbs = registry.get<BreadcrumbHolder>();
  if (registry.isRegistered<CatalogueFilterHolder>()) deps.filters = registry.get<CatalogueFilterHolder>();
  if (registry.isRegistered<CatalogueTimings>()) deps.timings = *registry.get<CatalogueTimings>();
  if (registry.isRegistered<ShowcaseFlags>()) deps.showcase = registry.get<ShowcaseFlags>();
  if (registry.isRegistered<DataRepository>()) {
    auto data = registry.get<DataRepository>();
    // Nothing of theirs here: a landlord's own property, a member's grant. An unreadable store counts as
    // holding something, so a read failure never sends a fetch.
    deps.neighbours.isNewDevice = [data](const std::string& userId, bool landlord) {
      // Anything waiting in the queue means the device has been used, so the tables need not be
      // read.
      if (data->queue().count() > 0) return false;
      if (landlord) {
        RecordQuery own;
        own.where = {Condition::eq("userId", userId)};
        // One row with one column is enough to tell whether there are any.
        own.limit = 1;
        own.fields = {"propertyId"};
        const auto rows = data->get<Property>(own);
        return rows.ok() && rows.value().empty();
      }
      const auto grants = data->get<UserPropertyAccess>({Condition::eq("userId", userId)});
      return grants.ok() && grants.value().empty();
    };
  }

  auto& n = deps.neighbours;
  // These stay empty when their bloc is not registered, and LeaseFeed tests them before each use.
  std::function<std::shared_ptr<LeaseBloc>()> leases;
  std::function<std::shared_ptr<LedgerBloc>()> ledger;
  if (registry.isRegistered<LeaseBloc>()) {
    leases = providers.lazy<LeaseBloc>();
    n.fetchLeases = [leases](bool sync) { leases()->add(GetLeasesEvent{.sync = sync}); };
    n.onLeasesSettled = [leases](std::function<void()> settled) {
      return leases()->listen([settled = std::move(settled)](const LeaseState& s) {
        // A failed load counts as settled too, so a waiter is not left hanging on an error. The
        // callback runs on each such state, not just the first; the subscriber ends it through the
        // returned subscription.
        if (std::holds_alternative<LeasesLoaded>(s) || std::holds_alternative<LeaseError>(s)) settled();
      });
    };
  }
  if (registry.isRegistered<LedgerBloc>()) {
    ledger = providers.lazy<LedgerBloc>();
    n.fetchLedger = [ledger] { ledger()->add(FetchLedgerEvent{}); };
    n.updateLedgerProperties = [ledger](const std::vector<PropertyModel>& list) {
      ledger()->add(UpdateLedgerProperties{list});
    };
  }
  if (leases || ledger) {
    // One feed behind both hooks, so that a change announced by one clears the cache read by the
    // other.
    auto feed = std::make_shared<LeaseFeed>(leases, ledger);
    n.leaseFacts = [feed] { return feed->facts(); };
    n.onLeaseFactsChanged = [feed](std::function<void()> changed) { return feed->onChanged(std::move(changed)); };
  }
  n.addLeaseArguments = [](const std::any& record, std::map<std::string, std::any>& args) {
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing; the arguments are then left untouched.
    const auto* r = std::any_cast<LeaseRecord>(&record);
    if (!r) return;
    args["contract"] = r->contract;
    args["agreement"] = r->agreement;
    args["payment"] = r->payment;
  };
  if (registry.isRegistered<PropertyLocalQueries>()) {
    auto queries = registry.get<PropertyLocalQueries>();
    // A failed read gives nullopt, while an empty list means there are no open logs.
    n.readOpenLogs = [queries]() -> std::optional<std::vector<OpenLogRow>> {
      auto logs = queries->openIssuesAndExpenses();
      if (!logs) return std::nullopt;
      std::vector<OpenLogRow> rows;
      rows.reserve(logs.value().size());
      // Logs without a property are skipped. A log of another type than "expense" and without an
      // amount becomes {id, false, 0}.
      for (const auto& l : logs.value())
        if (l.propertyId) rows.push_back({*l.propertyId, l.logType == "expense", l.amount.value_or(0)});
      return rows;
    };
    n.unresolvedExpenseProperties =
        [queries](std::vector<PropertyModel> nodes) -> QCoro::Task<std::optional<UnresolvedExpenseSummary>> {
      auto result = co_await queries->unresolvedExpenseProperties(std::move(nodes));
      if (!result) co_return std::nullopt;
      co_return result.value();
    };
  }
  if (registry.isRegistered<CurrencyDisplayService>()) {
    auto currency = registry.get<CurrencyDisplayService>();
    n.formatAmount = [currency](double amount) { return currency->formatAmount(amount); };
  }
  return deps;
}

}  // namespace tenvora
