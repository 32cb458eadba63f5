/*
 * Converts one node of the property tree between a JSON row, the PropertyModel and the stored
 * Property record. Reading JSON is the strict direction: the helpers throw a ReadError on a value
 * of the wrong kind, and fromJson turns it into a Failure, so a caller gets either a whole node or
 * none. The two record conversions copy field by field and differ from a plain copy only in the
 * type, which is a text in the model and an enum in the record, and in the update time.
 */
#include "features/property/domain/PropertyModel.h"

#include "core/foundation/ValueBounds.h"
#include "features/property/domain/WholeNumber.h"

namespace tenvora {
namespace {

struct ReadError {
  std::string message;
};

// Null and a missing key both give nullptr, so an optional field can be left out or sent as null
// with the same result.
const Json* present(const Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> text(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw ReadError{std::string("\"") + key + "\" is not a text"};
  std::string out = v->get<std::string>();
  boundText(out, std::string("\"") + key + "\"");
  return out;
}

// Accepts a number or a text that holds one, so 85.5 and "85.5" give the same value. A text that
// does not read as a number throws instead of counting as missing.
std::optional<double> real(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  // Infinity and NaN are no measure: missing.
  if (v->is_number()) return finiteAmount(v->get<double>());
  if (v->is_string()) {
    if (auto parsed = readRealText(v->get_ref<const std::string&>())) return finiteAmount(*parsed);
    // The message quotes at most 64 bytes, since this text has not passed through boundText and
    // could be long.
    throw ReadError{std::string("\"") + key + "\" is not a number: " + v->get<std::string>().substr(0, 64)};
  }
  throw ReadError{std::string("\"") + key + "\" is not a number: " + v->type_name()};
}

// These two write an absent value as null, which present() reads back as absent, so the round trip
// keeps it.
Json optionalText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json optionalReal(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Result<PropertyModel> PropertyModel::fromJson(const Json& json) {
  if (!json.is_object()) return Failure::server("A property row is not a map");
  try {
    PropertyModel m;
    m.propertyId = text(json, "property_id");
    m.userId = text(json, "user_id");
    // The name is the one field that must be there. An empty text passes, as only a missing or
    // null name is refused.
    auto name = text(json, "property_name");
    if (!name) throw ReadError{"A property row has no \"property_name\""};
    m.propertyName = *name;
    m.propertyArea = real(json, "property_area");
    m.bedroomCount = real(json, "bedroom_count");
    m.bathroomCount = real(json, "bathroom_count");
    m.propertyAddress = text(json, "property_address");
    // A name that is none of the conditions is no condition; a value that is no text does not read.
    if (auto c = text(json, "property_condition")) m.propertyCondition = enumByName<AssetCondition>(*c);
    m.parentId = text(json, "parent_id");
    m.propertyType = text(json, "property_type");
    // The list is built aside and moved in once each entry has read. One bad entry fails the whole
    // node, so owners are not lost silently. With no key the field stays unset, while [] gives a
    // set but empty list.
    if (const Json* owners = present(json, "owners")) {
      if (!owners->is_array()) throw ReadError{"\"owners\" is not a list"};
      std::vector<PropertyOwner> list;
      for (const auto& entry : *owners) {
        if (!entry.is_object()) throw ReadError{"An entry of \"owners\" is not a map"};
        auto owner = PropertyOwner::fromJson(entry);
        if (!owner) throw ReadError{"An entry of \"owners\" does not read: " + owner.failure().message};
        list.push_back(std::move(owner.value()));
      }
      m.owners = std::move(list);
    }
    if (const Json* pictures = present(json, "property_picture_urls")) {
      if (!pictures->is_array()) throw ReadError{"\"property_picture_urls\" is not a list"};
      std::vector<std::string> list;
      for (const auto& entry : *pictures) {
        if (!entry.is_string()) throw ReadError{"An entry of \"property_picture_urls\" is not a text"};
        list.push_back(entry.get<std::string>());
      }
      m.propertyPictureUrls = std::move(list);
    }
    // A text that is no date-time fails the row, while a missing one leaves the time unset.
    if (auto updated = text(json, "updated_at")) {
      auto parsed = DateTime::parse(*updated);
      if (!parsed) throw ReadError{"\"updated_at\" is not a date-time: " + *updated};
      m.updatedAt = recordDate(parsed, "\"updated_at\"");
    }
    m.createdBy = text(json, "created_by");
    return m;
  } catch (const ReadError& e) {
    return Failure::server(e.message);
  }
}

Json PropertyModel::toJson() const {
  Json owners = nullptr;
  // The local variable hides the member of the same name, hence this->. Absent owners stay null
  // and an empty list becomes [], which keeps the two apart when read back.
  if (this->owners) {
    owners = Json::array();
    for (const auto& o : *this->owners) owners.push_back(o.toJson());
  }
  Json pictures = nullptr;
  if (propertyPictureUrls) pictures = Json(*propertyPictureUrls);
  return Json{{"property_id", optionalText(propertyId)},
              {"user_id", optionalText(userId)},
              {"property_name", propertyName},
              {"property_area", optionalReal(propertyArea)},
              {"bedroom_count", optionalReal(bedroomCount)},
              {"bathroom_count", optionalReal(bathroomCount)},
              {"property_address", optionalText(propertyAddress)},
              {"property_condition",
               propertyCondition ? Json(std::string(enumName(*propertyCondition))) : Json(nullptr)},
              {"parent_id", optionalText(parentId)},
              {"property_type", optionalText(propertyType)},
              {"owners", owners},
              {"property_picture_urls", pictures},
              {"updated_at", updatedAt ? Json(updatedAt->toIso8601()) : Json(nullptr)},
              {"created_by", optionalText(createdBy)}};
}

PropertyModel PropertyModel::fromStoredRecord(const Property& r) {
  PropertyModel m;
  m.propertyId = r.propertyId;
  m.userId = r.userId;
  m.propertyName = r.propertyName;
  m.propertyArea = r.propertyArea;
  m.bedroomCount = r.bedroomCount;
  m.bathroomCount = r.bathroomCount;
  m.propertyAddress = r.propertyAddress;
  m.propertyCondition = r.propertyCondition;
  m.parentId = r.parentId;
  // A record without a type leaves the model's type unset, and typeless nodes then count as
  // neither floor nor room.
  if (r.propertyType) m.propertyType = std::string(enumName(*r.propertyType));
  m.owners = r.owners;
  m.propertyPictureUrls = r.propertyPictureUrls;
  m.updatedAt = r.updatedAt;
  m.createdBy = r.createdBy;
  return m;
}

Property PropertyModel::toStoredRecord(const Clock& clock) const {
  Property r;
  r.propertyId = propertyId;
  r.parentId = parentId;
  r.userId = userId;
  r.propertyName = propertyName;
  r.propertyArea = propertyArea;
  r.bedroomCount = bedroomCount;
  r.bathroomCount = bathroomCount;
  r.propertyAddress = propertyAddress;
  // The name must match exactly here, although the ordering code ignores case when it asks for a
  // node's type.
  if (propertyType) r.propertyType = enumByName<PropertyType>(*propertyType);
  r.propertyCondition = propertyCondition;
  r.owners = owners;
  r.propertyPictureUrls = propertyPictureUrls;
  r.createdBy = createdBy;
  // The model's own updatedAt is ignored, so even a node that was read and written back unchanged
  // gets a new time.
  r.updatedAt = clock.now();
  return r;
}

// A set entry replaces and an unset one keeps, so a parentId can be changed but not removed this
// way. An empty owners list is a set entry and does replace the old owners.
PropertyModel PropertyModel::copyWith(const PropertyChanges& c) const {
  PropertyModel m = *this;
  if (c.propertyId) m.propertyId = c.propertyId;
  if (c.userId) m.userId = c.userId;
  if (c.createdBy) m.createdBy = c.createdBy;
  if (c.owners) m.owners = c.owners;
  if (c.parentId) m.parentId = c.parentId;
  if (c.propertyPictureUrls) m.propertyPictureUrls = c.propertyPictureUrls;
  if (c.updatedAt) m.updatedAt = c.updatedAt;
  return m;
}

}  // namespace tenvora
