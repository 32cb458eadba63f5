#pragma once
#include "features/payments/presentation/ledger/RegisterLedgerPages.h"

namespace tenvora {

class AppProviders;

// The ledger screens' holders and services from the application: display-currency amounts, the ledger
// export, the tour flags and the router.
LedgerPageDeps ledgerPageDeps(AppProviders& providers);

}  // namespace tenvora
