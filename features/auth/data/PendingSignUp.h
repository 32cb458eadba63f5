#pragma once
#include <string>

#include "core/foundation/Json.h"

namespace tenvora {

// The password and names of the last sign-up, kept in memory until its code is verified, so that the code goes
// to the backend with them: what holds then is what this user chose, whoever signed the address up again in
// between. Never stored, never logged.
class PendingSignUp {
 public:
  // fields: the sign-up's own body members ("password", "firstName", "lastName", "phone", "countryCode").
  void keep(const std::string& email, Json fields);
  // The fields to send beside the code of that address (without blanks around it, in any letter case); an
  // empty object for any other.
  Json forAddress(const std::string& email) const;
  void forget();

 private:
  std::string address_;
  Json fields_ = Json::object();
};

}  // namespace tenvora
