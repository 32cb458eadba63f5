/*
 * Picks an exception's text by its dynamic type, falling back to what() for classes without a
 * special form.
 */
#include "features/auth/data/AuthErrors.h"

namespace tenvora {

std::string errorTextForm(const std::exception& error) {
  if (dynamic_cast<const PlainError*>(&error)) return std::string("Exception: ") + error.what();
  if (auto f = dynamic_cast<const FailureError*>(&error)) return std::string(f->failure().kindName());
  return error.what();
}

}  // namespace tenvora
