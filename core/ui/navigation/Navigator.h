#pragma once
#include <string>

#include "core/ui/navigation/RouteArgs.h"

namespace tenvora {

// How pages navigate, without seeing the router. Locations are paths with an optional query
// ("/blocked?message=..."); arguments travel in the extra. Every request runs the session guard,
// so a navigation may end somewhere else (a signed-out user is sent to "/login").
class Navigator {
 public:
  virtual ~Navigator() = default;

  // The location of the topmost page, with its query.
  virtual std::string location() const = 0;
  // Replaces every page with the page of the location.
  virtual void go(const std::string& location, RouteExtra extra = {}) = 0;
  // Shows the location's page over the current one.
  virtual void push(const std::string& location, RouteExtra extra = {}) = 0;
  // Replaces the topmost page.
  virtual void replace(const std::string& location, RouteExtra extra = {}) = 0;
  virtual bool canPop() const = 0;
  // Removes the topmost page; does nothing on the last one.
  virtual void pop() = 0;
};

// The running application's router; null before it is made and after it is gone.
Navigator* appNavigator();
void setAppNavigator(Navigator* navigator);

}  // namespace tenvora
