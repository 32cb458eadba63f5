/*
 * Supplies the functions that create the tenant, lease and ledger tabs on demand. Nothing is built
 * here: each lambda runs later with the page's inputs and the holders that own its blocs. All
 * three take their LeaseBloc from the unit's holders, and they capture providers by reference, so
 * it must outlive the builders.
 */
#include "app/tabview/TabViewPages.h"

#include "app/lease/LeasePages.h"
#include "app/lease/LedgerPagesWiring.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "features/ads/presentation/ShowInterstitial.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/ledger/LedgerTab.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/lease/presentation/tenant/TenantTab.h"
#include "features/property/presentation/PropertyLogBloc.h"

namespace tenvora {

TabPageBuilders tabViewPageBuilders(AppProviders& providers) {
  TabPageBuilders builders;
  // One line per page as the lease feature's pages land, each making its holders through `holders`.
  builders.tenant = [&providers](const TenantPageInputs& in, TabPageHolders& holders) -> QWidget* {
    ServiceRegistry& r = providers.registry();
    auto lease = holders.unit().holder<LeaseBloc>([&r] { return r.get<LeaseBloc>(); });
    // A picker in the registry (tests) replaces the platform's file dialog.
    std::shared_ptr<ImageFilePicker> picker = r.isRegistered<ImageFilePicker>() ? r.get<ImageFilePicker>() : nullptr;
    // Copied out of the inputs because the tab keeps its callback after this call returns, when
    // the referenced inputs may be gone. An unset callback turns a tab request into nothing.
    RequestTab request = in.onRequestTab;
    return new TenantTab(in.propertyId, in.propertyType, [request](int index) { if (request) request(index, {}); },
                         {.leaseBloc = lease,
                          .ledgerBloc = r.get<LedgerBloc>(),
                          .picker = picker,
                          .showInterstitial = showInterstitialAd,
                          .clock = r.isRegistered<Clock>() ? r.get<Clock>() : systemClock()});
  };
  builders.lease = [&providers](const LeasePageInputs& in, TabPageHolders& holders) -> QWidget* {
    ServiceRegistry& r = providers.registry();
    auto lease = holders.unit().holder<LeaseBloc>([&r] { return r.get<LeaseBloc>(); });
    LeaseTabDeps deps = leaseTabDeps(providers);
    // Replaces whatever leaseTabDeps set with the bloc from the unit's holders. It must come
    // before deps is moved into the tab.
    deps.view.leaseBloc = [lease] { return lease; };
    RequestTab request = in.onRequestTab;
    return new LeaseTab(in.propertyId, in.propertyType, std::move(deps), [request](int index) { if (request) request(index, {}); });
  };
  builders.ledger = [&providers](const LedgerPageInputs& in, TabPageHolders& holders) -> QWidget* {
    ServiceRegistry& r = providers.registry();
    auto lease = holders.unit().holder<LeaseBloc>([&r] { return r.get<LeaseBloc>(); });
    // The log bloc comes from the page's holders, not the unit's as the lease does. Without a
    // registration the factory yields null, and that null is passed on to the ledger services.
    auto logs = holders.holder<PropertyLogBloc>(
        [&r] { return r.isRegistered<PropertyLogBloc>() ? r.get<PropertyLogBloc>() : nullptr; });
    return new LedgerTab({.propertyId = in.propertyId,
                          .propertyType = in.propertyType,
                          .initialContractIdToExpand = in.initialContractIdToExpand},
                         ledgerServicesOf(ledgerPageDeps(providers), lease, logs));
  };
  return builders;
}

}  // namespace tenvora
