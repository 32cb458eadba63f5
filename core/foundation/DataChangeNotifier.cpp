/*
 * Creates the single shared notifier on the first call to instance().
 */
#include "core/foundation/DataChangeNotifier.h"

namespace tenvora {

DataChangeNotifier& DataChangeNotifier::instance() {
  static DataChangeNotifier notifier;
  return notifier;
}

}  // namespace tenvora
