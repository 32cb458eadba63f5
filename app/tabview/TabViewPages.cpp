#include "app/tabview/TabViewPages.h"

#include "app/providers/AppProviders.h"

namespace tenvora {

TabPageBuilders tabViewPageBuilders(AppProviders& providers) {
  (void)providers;
  TabPageBuilders builders;
  // One line per page as the lease feature's pages land, each making its holders through `holders`:
  //   builders.tenant = [&providers](const TenantPageInputs& in, TabPageHolders& holders) -> QWidget* { ... };
  //   builders.lease  = ...;   builders.ledger = ...;
  return builders;
}

}  // namespace tenvora
