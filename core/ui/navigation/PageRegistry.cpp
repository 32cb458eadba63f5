/*
 * Stores the builders that features register and hands them out by path or tab; building the pages
 * is left to the caller, except for the drawer, which is built and opened here. Lookups return
 * pointers into the maps, and a later registration under the same key overwrites what they point
 * to.
 */
#include "core/ui/navigation/PageRegistry.h"

#include <QPointer>

#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/routes/ModalRoute.h"

namespace tenvora {

ExtraMap HomeTabArgs::paramsFor(const std::string& page) const {
  const auto it = screenParams.find(page);
  if (it == screenParams.end()) return {};
  // The pointer form of any_cast gives null on another type instead of throwing, so a wrong value
  // ends as an empty map.
  if (const auto* map = std::any_cast<ExtraMap>(&it->second)) return *map;
  return {};
}

void PageRegistry::registerPage(const std::string& path, PageBuilder builder, PageOptions options) {
  pages_[path] = PageEntry{std::move(builder), options};
}

void PageRegistry::registerHomeTab(HomeTab tab, HomeTabBuilder builder) { tabs_[tab] = std::move(builder); }

void PageRegistry::registerDrawer(DrawerBuilder builder) { drawer_ = std::move(builder); }

const PageBuilder* PageRegistry::page(const std::string& path) const {
  const auto it = pages_.find(path);
  // An entry registered with an empty builder is reported as no page, although isLandlordOnly
  // still reads its options.
  return it == pages_.end() || !it->second.builder ? nullptr : &it->second.builder;
}

bool PageRegistry::isLandlordOnly(const std::string& path) const {
  const auto it = pages_.find(path);
  return it != pages_.end() && it->second.options.landlordOnly;
}

const HomeTabBuilder* PageRegistry::homeTab(HomeTab tab) const {
  const auto it = tabs_.find(tab);
  return it == tabs_.end() || !it->second ? nullptr : &it->second;
}

void PageRegistry::openDrawer(QWidget* page) const {
  if (!drawer_ || !page) return;
  QWidget* content = drawer_();
  if (!content) return;
  auto* route = new ModalRoute(page->window(), content, {.placement = ModalRoute::Placement::start});
  modalOpenStream().publish(true);
  // Connected before the route runs, so the closing notice that balances the true above is not
  // missed.
  QObject::connect(route, &ModalRoute::routeClosed, route, [] { modalOpenStream().publish(false); });
  (void)runRoute(route);
}

}  // namespace tenvora
