/*
 * Turns an owner record into a JSON object and back, checking the kind of each value before taking
 * it. Reading stops at the first wrong value and returns a failure that names its key, so no
 * half-filled owner comes out. Absent optional values are written as null, and rowField gives
 * nullptr for null as for a missing key, so they come back absent.
 */
#include "core/data/models/PropertyOwner.h"

#include "core/data/models/RowFields.h"
#include "core/foundation/Uuid.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora {
namespace {
Failure typeError(const char* key, const char* expected) {
  return Failure::server(std::string("Type error in PropertyOwner.") + key + ": expected " + expected);
}
}  // namespace

Json PropertyOwner::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["email"] = email ? Json(*email) : Json(nullptr);
  out["phone"] = phone ? Json(*phone) : Json(nullptr);
  out["ownershipPercentage"] = ownershipPercentage ? Json(*ownershipPercentage) : Json(nullptr);
  out["isPrimary"] = isPrimary;
  return out;
}

Result<PropertyOwner> PropertyOwner::fromJson(const Json& json) {
  if (!json.is_object()) return Failure::server("Type error in PropertyOwner: expected an object");
  PropertyOwner owner;
  // A null id counts as missing, while a present empty text does not reach the newUuid branch.
  if (auto v = rowField(json, "id")) {
    if (!v->is_string()) return typeError("id", "a text");
    owner.id = v->get<std::string>();
    boundText(owner.id, "an owner's id");
  } else {
    owner.id = newUuid();
  }
  if (auto v = rowField(json, "name")) {
    if (!v->is_string()) return typeError("name", "a text");
    owner.name = v->get<std::string>();
    boundText(owner.name, "an owner's name");
  }
  if (auto v = rowField(json, "email")) {
    if (!v->is_string()) return typeError("email", "a text");
    owner.email = v->get<std::string>();
    boundText(*owner.email, "an owner's email");
  }
  if (auto v = rowField(json, "phone")) {
    if (!v->is_string()) return typeError("phone", "a text");
    owner.phone = v->get<std::string>();
    boundText(*owner.phone, "an owner's phone");
  }
  if (auto v = rowField(json, "ownershipPercentage")) {
    // Whole numbers pass as well: 50 is read as 50.0.
    if (!v->is_number()) return typeError("ownershipPercentage", "a number");
    owner.ownershipPercentage = v->get<double>();
  }
  if (auto v = rowField(json, "isPrimary")) {
    if (!v->is_boolean()) return typeError("isPrimary", "a truth value");
    owner.isPrimary = v->get<bool>();
  }
  return owner;
}

}  // namespace tenvora
