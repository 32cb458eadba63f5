/*
 * Converts user records between JSON and UserModel. Text goes through parse to fromJson, which
 * reads field by field and turns a type error into a Failure; toJson writes the same keys back.
 */
#include "features/auth/domain/UserModel.h"

#include "core/data/models/RowFields.h"

namespace tenvora {
namespace {

// Reads one key; throws std::invalid_argument on a present value of the wrong type (caught below).
std::optional<std::string> optionalText(const Json& json, const char* key) {
  // A null pointer means there is no value to read, which differs from a value of the wrong type.
  const Json* v = rowField(json, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return v->get<std::string>();
}

}  // namespace

Result<UserModel> UserModel::fromJson(const Json& json) {
  if (!json.is_object()) return Failure::server("Invalid user record: not a JSON object");
  try {
    UserModel m;
    // A missing id is accepted as empty text, so a successful result does not prove that the user
    // has an id.
    m.userId = optionalText(json, "user_id").value_or("");
    m.firstName = optionalText(json, "first_name").value_or("");
    m.lastName = optionalText(json, "last_name").value_or("");
    m.phone = optionalText(json, "phone").value_or("");
    m.email = optionalText(json, "email");
    m.role = readUserRole(optionalText(json, "role"));
    m.createdBy = optionalText(json, "created_by");
    if (const Json* v = rowField(json, "is_blocked")) {
      if (!v->is_boolean()) throw std::invalid_argument("\"is_blocked\" is not a bool");
      m.isBlocked = v->get<bool>();
    }
    m.blockedReason = optionalText(json, "blocked_reason");
    m.countryCode = optionalText(json, "country_code");
    return m;
  } catch (const std::exception& e) {
    // The partly filled model is dropped: with "phone" as a number, the names already read are
    // lost and only the failure is returned.
    return Failure::server(std::string("Invalid user record: ") + e.what());
  }
}

Result<UserModel> UserModel::parse(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, which has to be tested before
  // use.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return Failure::server("Invalid user record: not JSON");
  return fromJson(json);
}

Json UserModel::toJson() const {
  // An absent value is written as null and not left out, so the key set stays the same and reading
  // it back gives none again.
  auto optional = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json j = Json::object();
  j["user_id"] = userId;
  j["first_name"] = firstName;
  j["last_name"] = lastName;
  j["phone"] = phone;
  j["email"] = optional(email);
  j["role"] = role ? Json(std::string(enumName(*role))) : Json(nullptr);
  j["created_by"] = optional(createdBy);
  j["is_blocked"] = isBlocked;
  j["blocked_reason"] = optional(blockedReason);
  j["country_code"] = optional(countryCode);
  return j;
}

}  // namespace tenvora
