#pragma once
#include <optional>
#include <string>

namespace tenvora {

// An address as the backend counts it: without blanks around it, in lower case.
std::string accountAddressKey(const std::string& email);

// The backend's single-use proof of the last verified code ("verification_token"), for the status check and
// the password step that follow it. It lives in memory only: never stored, never logged, and forgotten once
// spent or replaced.
class VerificationProof {
 public:
  void keep(const std::string& email, std::string userId, std::string token);
  // The proof when it was given for that address (without blanks around it, in any letter case).
  std::optional<std::string> forAddress(const std::string& email) const;
  // The proof when it was given for that account.
  std::optional<std::string> forAccount(const std::string& userId) const;
  void forget();

 private:
  std::string address_, userId_, token_;
};

}  // namespace tenvora
