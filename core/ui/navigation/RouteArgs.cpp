/*
 * Looks up arguments in the extra for the typed readers and records failures.
 */
#include "core/ui/navigation/RouteArgs.h"

namespace tenvora {

const std::any* RouteArgs::find(const std::string& key) {
  // No extra at all is not a failure here; required() reports the missing key itself.
  if (!extra_.has_value()) return nullptr;
  const auto* map = std::any_cast<ExtraMap>(&extra_);
  if (!map) {
    fail("the extra is not a map of arguments");
    return nullptr;
  }
  const auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

void RouteArgs::wrongType(const std::string& key, const std::type_info&) {
  fail("argument \"" + key + "\" has the wrong type");
}

}  // namespace tenvora
