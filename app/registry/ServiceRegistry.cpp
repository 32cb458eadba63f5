/*
 * Creates the shared registry on first use and returns it.
 */
#include "app/registry/ServiceRegistry.h"

namespace tenvora {

ServiceRegistry& serviceRegistry() {
  static ServiceRegistry registry;
  return registry;
}

}  // namespace tenvora
