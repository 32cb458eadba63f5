/*
 * Puts together the services of a ledger page and registers the route that opens it. The plain
 * services are copied first and the holders are then filled in from their getters, with makeDeps
 * called again for each page built.
 */
#include "features/payments/presentation/ledger/RegisterLedgerPages.h"

#include "core/ui/navigation/PageRegistry.h"
#include "features/payments/presentation/ledger/LedgerTab.h"

namespace tenvora {

LedgerPageServices ledgerServicesOf(const LedgerPageDeps& deps, std::shared_ptr<LeaseBloc> leaseBloc,
                                    std::shared_ptr<PropertyLogBloc> propertyLogBloc) {
  LedgerPageServices s = deps.services;
  // The leaseBloc getter may be empty only if a bloc is passed in, since calling an empty
  // std::function throws; ledgerBloc has to be set every time.
  s.leaseBloc = leaseBloc ? std::move(leaseBloc) : deps.leaseBloc();
  s.ledgerBloc = deps.ledgerBloc();
  // From here on a getter may be empty, and its field then keeps what deps.services held.
  if (deps.propertyBloc) s.propertyBloc = deps.propertyBloc();
  if (deps.showcase) s.showcase = deps.showcase();
  if (propertyLogBloc) s.propertyLogBloc = std::move(propertyLogBloc);
  else if (deps.propertyLogBloc) s.propertyLogBloc = deps.propertyLogBloc();
  return s;
}

void registerLedgerPages(PageRegistry& pages, std::function<LedgerPageDeps()> makeDeps) {
  pages.registerPage("/ledger", [makeDeps](RouteArgs& args) -> QWidget* {
    return new LedgerTab({.propertyId = args.value<std::string>("propertyId", ""),
                          .propertyType = args.value<PropertyType>("propertyType", PropertyType::site)},
                         ledgerServicesOf(makeDeps()));
  });
}

}  // namespace tenvora
