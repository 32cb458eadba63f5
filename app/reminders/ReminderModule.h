#pragma once
#include <memory>

#include "features/reminders/presentation/page/ReminderPageDeps.h"

namespace tenvora {

class AppProviders;
class BreadcrumbHolder;
class CatalogueFilterHolder;

// The reminders page's neighbours in this build: the holders, the display currency, the period export and
// tax sheets, the unit's tab view and the catalogue's trail.
ReminderPageDeps reminderPageDeps(AppProviders& providers, std::shared_ptr<BreadcrumbHolder> breadcrumbs,
                                  std::shared_ptr<CatalogueFilterHolder> filters);

}  // namespace tenvora
