/*
 * Registers a factory for "/lease" that builds a new, parentless LeaseTab on each call; the lambda
 * keeps its own copy of deps for that.
 */
#include "features/lease/presentation/tab/RegisterLeasePages.h"

#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

void registerLeasePages(PageRegistry& pages, LeaseTabDeps deps) {
  pages.registerPage("/lease", [deps](RouteArgs& args) -> QWidget* {
    const auto propertyId = args.required<std::string>("propertyId");
    const auto propertyType = args.required<PropertyType>("propertyType");
    return new LeaseTab(propertyId, propertyType, deps);
  });
}

}  // namespace tenvora
