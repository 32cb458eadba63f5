/*
 * Holds one token with the address and account it was given for, and hands it out only when the
 * caller names a matching one. A new keep replaces all three values.
 */
#include "features/auth/data/VerificationProof.h"

#include <algorithm>
#include <cctype>

namespace tenvora {

std::string accountAddressKey(const std::string& email) {
  const auto first = email.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::string out = email.substr(first, email.find_last_not_of(" \t\r\n") - first + 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // UTF-8 bytes can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

void VerificationProof::keep(const std::string& email, std::string userId, std::string token) {
  address_ = accountAddressKey(email);
  userId_ = std::move(userId);
  token_ = std::move(token);
}

std::optional<std::string> VerificationProof::forAddress(const std::string& email) const {
  // Without the check for an empty address_, a blank email would match a proof kept without an
  // address.
  if (token_.empty() || address_.empty() || accountAddressKey(email) != address_) return std::nullopt;
  return token_;
}

std::optional<std::string> VerificationProof::forAccount(const std::string& userId) const {
  if (token_.empty() || userId_.empty() || userId != userId_) return std::nullopt;
  return token_;
}

void VerificationProof::forget() {
  address_.clear();
  userId_.clear();
  token_.clear();
}

}  // namespace tenvora
