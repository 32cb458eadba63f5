/*
 * Holds one sign-up's fields in memory under a normalised address; a later keep() replaces them.
 */
#include "features/auth/data/PendingSignUp.h"

#include "features/auth/data/VerificationProof.h"

namespace tenvora {

void PendingSignUp::keep(const std::string& email, Json fields) {
  address_ = accountAddressKey(email);
  fields_ = std::move(fields);
}

Json PendingSignUp::forAddress(const std::string& email) const {
  // The empty check stops a blank address from matching when nothing is kept.
  if (address_.empty() || accountAddressKey(email) != address_) return Json::object();
  return fields_;
}

void PendingSignUp::forget() {
  address_.clear();
  fields_ = Json::object();
}

}  // namespace tenvora
