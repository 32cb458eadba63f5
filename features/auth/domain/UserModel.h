#pragma once
#include <string_view>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserEntity.h"

namespace tenvora {

// The user record with its "users" row form: "user_id", "first_name", "last_name", "phone",
// "email", "role", "created_by", "is_blocked", "blocked_reason", "country_code".
struct UserModel : UserEntity {
  UserModel() = default;
  explicit UserModel(UserEntity entity) : UserEntity(std::move(entity)) {}

  // Missing (or null) keys take their defaults; the role goes through readUserRole. A present
  // value of the wrong type is a failure, never an exception.
  static Result<UserModel> fromJson(const Json& json);
  // The stored text form; anything but a JSON object is a failure.
  static Result<UserModel> parse(std::string_view text);

  Json toJson() const;  // all ten keys; "role" by name or null
  std::string toJsonText() const { return toJson().dump(); }
};

}  // namespace tenvora
