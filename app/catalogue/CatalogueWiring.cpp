#include "app/catalogue/CatalogueWiring.h"

#include "app/providers/AppProviders.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {

CatalogueDeps catalogueDeps(AppProviders& providers) {
  CatalogueDeps deps{.propertyBloc = providers.lazy<PropertyBloc>(),
                     .syncBloc = providers.lazy<SyncBloc>(),
                     .session = providers.userSession()};
  if (providers.registry().isRegistered<CatalogueTimings>()) deps.timings = *providers.registry().get<CatalogueTimings>();

  auto& n = deps.neighbours;
  if (providers.registry().isRegistered<LeaseBloc>()) {
    auto leases = providers.lazy<LeaseBloc>();
    n.fetchLeases = [leases](bool sync) { leases()->add(GetLeasesEvent{.sync = sync}); };
    n.onLeasesSettled = [leases](std::function<void()> settled) {
      return leases()->listen([settled = std::move(settled)](const LeaseState& s) {
        if (std::holds_alternative<LeasesLoaded>(s) || std::holds_alternative<LeaseError>(s)) settled();
      });
    };
    // The room's lease: the first without an end date, else the first at all; none unless leases are loaded.
    n.addLeaseArguments = [leases](const PropertyModel& room, std::map<std::string, std::any>& args) {
      const auto* loaded = std::get_if<LeasesLoaded>(&leases()->state());
      if (!loaded || !room.propertyId) return;
      const LeaseRecord* pick = nullptr;
      for (const auto& r : loaded->leases) {
        if (r.contract.propertyId != room.propertyId) continue;
        if (!pick) pick = &r;
        if (!r.contract.contractEndDate) {
          pick = &r;
          break;
        }
      }
      if (!pick) return;
      args["contract"] = pick->contract;
      args["agreement"] = pick->agreement;
      args["payment"] = pick->payment;
    };
  }
  if (providers.registry().isRegistered<LedgerBloc>()) {
    auto ledger = providers.lazy<LedgerBloc>();
    n.fetchLedger = [ledger] { ledger()->add(FetchLedgerEvent{}); };
    n.updateLedgerProperties = [ledger](const std::vector<PropertyModel>& list) {
      ledger()->add(UpdateLedgerProperties{list});
    };
  }
  return deps;
}

}  // namespace tenvora
