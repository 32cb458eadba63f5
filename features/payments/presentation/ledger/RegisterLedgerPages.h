#pragma once
#include <functional>
#include <memory>

#include "features/payments/presentation/ledger/ContractHistoryPage.h"

namespace tenvora {

class PageRegistry;

// The ledger screens' holders and services as page builders take them: getters, so nothing is made before
// a page is.
struct LedgerPageDeps {
  std::function<std::shared_ptr<LeaseBloc>()> leaseBloc;
  std::function<std::shared_ptr<LedgerBloc>()> ledgerBloc;
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  std::function<std::shared_ptr<ShowcaseFlags>()> showcase;
  // A new log holder for each page: the unit's expenses must not replace another screen's list.
  std::function<std::shared_ptr<PropertyLogBloc>()> propertyLogBloc;
  LedgerPageServices services;  // everything but the holders
};

// The services of one ledger page, its holders taken from the getters now unless given.
LedgerPageServices ledgerServicesOf(const LedgerPageDeps& deps, std::shared_ptr<LeaseBloc> leaseBloc = nullptr,
                                    std::shared_ptr<PropertyLogBloc> propertyLogBloc = nullptr);

// Puts the ledger tab on "/ledger" (propertyId "" and propertyType site unless the route gives them). The deps
// are made for each page, so services registered after start-up are found.
void registerLedgerPages(PageRegistry& pages, std::function<LedgerPageDeps()> makeDeps);

}  // namespace tenvora
