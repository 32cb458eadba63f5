/*
 * Keeps one switch for the whole process, created at the first call.
 */
#include "core/data/models/StoredForm.h"

namespace tenvora {

StoredFormHooks& storedFormHooks() {
  static StoredFormHooks hooks;
  return hooks;
}

}  // namespace tenvora
