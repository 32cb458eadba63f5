/*
 * Turns a user record into the JSON body of a profile update, sending an unset country code as an
 * explicit null.
 */
#include "features/profile/data/UserProfileRemoteDataSource.h"

namespace tenvora {

Json profileUpdateBody(const UserEntity& user) {
  Json body = Json::object();
  body["first_name"] = user.firstName;
  body["last_name"] = user.lastName;
  body["phone"] = user.phone;
  body["country_code"] = user.countryCode ? Json(*user.countryCode) : Json(nullptr);
  return body;
}

}  // namespace tenvora
