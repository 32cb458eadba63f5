#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/router/PageTransition.h"

namespace tenvora {

// One row of the route table. Paths match exactly; arguments travel in the extra (see the table).
struct RouteEntry {
  std::string path;
  std::optional<std::string> name;  // declared; every navigation goes by path
  TransitionType transition;
};

// The application's routes in their declared order.
const std::vector<RouteEntry>& routeTable();
const RouteEntry* findRoute(const std::string& path);

}  // namespace tenvora
