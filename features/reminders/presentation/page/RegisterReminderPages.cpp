/*
 * Registers two factories that build the same ReminderPage, one for a home tab and one for a
 * route. The tab takes its starting view and month from an untyped map through read(), the route
 * from its arguments.
 */
#include "features/reminders/presentation/page/RegisterReminderPages.h"

#include "core/ui/navigation/PageRegistry.h"
#include "features/reminders/presentation/page/ReminderPage.h"

namespace tenvora {

namespace {

// A missing key and a value stored under another type both give nullopt, since any_cast on a
// pointer returns null instead of throwing.
template <class T>
std::optional<T> read(const ExtraMap& map, const std::string& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  if (const T* value = std::any_cast<T>(&it->second)) return *value;
  return std::nullopt;
}

}  // namespace

void registerReminderPages(PageRegistry& pages, ReminderPageDeps deps) {
  // Each factory holds its own copy of deps, so pages can be built after this call has returned.
  pages.registerHomeTab(HomeTab::reminders, [deps](const HomeTabArgs& args) {
    const ExtraMap params = args.paramsFor("reminders");
    return new ReminderPage(deps, {.isActiveTab = args.selected,
                                   .initialViewType = read<ReminderViewType>(params, "initialViewType"),
                                   .initialSelectedMonth = read<DateTime>(params, "initialSelectedMonth")});
  });
  pages.registerPage("/reminders", [deps](RouteArgs& args) {
    return new ReminderPage(deps, {.isActiveTab = true,
                                   .initialViewType = args.optional<ReminderViewType>("initialViewType"),
                                   .initialSelectedMonth = args.optional<DateTime>("initialSelectedMonth")});
  });
}

}  // namespace tenvora
