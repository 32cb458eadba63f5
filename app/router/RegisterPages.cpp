#include "app/router/RegisterPages.h"

#include "app/accounts/AccountPages.h"
#include "app/providers/AppProviders.h"
#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

// One line per feature, in any order: `registerXPages(pages, {providers.lazy<XBloc>(), ...});`
// Builders take their holders through the getters they capture, never from the service registry.
void registerPages(PageRegistry& pages, AppProviders& providers) {
  registerAccountPages(pages, providers);
}

}  // namespace tenvora
