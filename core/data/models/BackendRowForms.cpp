/*
 * Turns stored records into the JSON objects that go to the backend, one overload for each model
 * that has such a row. The small helpers at the top map an absent optional to null, so a key stays
 * in the row even when its value is missing. Where an overload bypasses them with value_or, that
 * column gets a default in place of null. The last overload takes the stored variant and picks the
 * right builder by the type it holds. No clock is read here: the two builders that may need the
 * current time get it from the caller.
 */
#include "core/data/models/BackendRowForms.h"

#include "core/foundation/Enums.h"

namespace tenvora {
namespace {

// Both arms are spelled as Json because a conditional expression needs one common type. The
// overloads let a builder write value(x) for a text, integer, real or date without naming its
// type.
Json value(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json value(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }
Json value(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
Json value(const std::optional<DateTime>& v) { return v ? Json(v->toIso8601()) : Json(nullptr); }
// Enums travel by name, not by number, so reordering the enumerators leaves the rows unchanged.
// The name is copied into a std::string before it becomes JSON.
template <class E>
Json name(const std::optional<E>& v) {
  return v ? Json(std::string(enumName(*v))) : Json(nullptr);
}

}  // namespace

Json toBackendRow(const Agreement& a) {
  Json out = Json::object();
  out["agreement_id"] = value(a.agreementId);
  out["contract_id"] = value(a.contractId);
  out["payment_cycle"] = value(a.paymentCycle);
  out["rent_price"] = value(a.rentPrice);
  out["user_id"] = value(a.userId);
  out["property_id"] = value(a.propertyId);
  out["updated_at"] = value(a.updatedAt);
  out["created_by"] = value(a.createdBy);
  return out;
}

Json toBackendRow(const Payment& p) {
  Json out = Json::object();
  out["payment_id"] = value(p.paymentId);
  out["agreement_id"] = value(p.agreementId);
  out["actual_payed_date"] = value(p.actualPayedDate);
  out["paid_amount"] = value(p.paidAmount);
  out["paid_for_cycle"] = value(p.paidForCycle);
  out["user_id"] = value(p.userId);
  out["property_id"] = value(p.propertyId);
  out["updated_at"] = value(p.updatedAt);
  out["created_by"] = value(p.createdBy);
  return out;
}

Json toBackendRow(const Contract& c, const DateTime& now) {
  Json out = Json::object();
  out["contract_id"] = value(c.contractId);
  out["user_id"] = value(c.userId);
  out["tenant_id"] = value(c.tenantId);
  out["property_id"] = value(c.propertyId);
  out["property_type"] = name(c.propertyType);
  // This column is never null: an absent start takes the caller's `now`, while the two end dates
  // below stay null when absent, which keeps an open contract recognisable.
  out["contract_start_date"] = c.contractStartDate.value_or(now).toIso8601();
  out["duration_preferred"] = c.isDurationPreferred.value_or(false);
  out["contract_end_date"] = value(c.contractEndDate);
  out["contract_ended_on"] = value(c.contractEndedOn);
  out["created_by"] = value(c.createdBy);
  out["updated_at"] = value(c.updatedAt);
  out["government_contract_url"] = value(c.governmentContractUrl);
  return out;
}

Json toBackendRow(const Tenant& t) {
  Json out = Json::object();
  out["tenant_id"] = value(t.tenantId);
  out["user_id"] = value(t.userId);
  out["tenant_first_name"] = t.tenantFirstName;
  out["tenant_last_name"] = t.tenantLastName.value_or("");
  out["business_name"] = value(t.businessName);
  out["tenant_phone"] = value(t.tenantPhone);
  out["tenant_picture_url"] = value(t.tenantPictureUrl);
  out["tenant_id_url"] = value(t.tenantIdUrl);
  out["property_id"] = value(t.propertyId);
  out["updated_at"] = value(t.updatedAt);
  out["created_by"] = value(t.createdBy);
  return out;
}

Json toBackendRow(const UserPropertyAccess& g) {
  Json out = Json::object();
  out["id"] = g.id;
  out["user_id"] = g.userId;
  out["property_id"] = g.propertyId;
  // Id, user and property are written directly, with no fallback for a missing value; only the
  // update time passes through the helper that can yield null.
  out["updated_at"] = value(g.updatedAt);
  return out;
}

Json toBackendRow(const PropertyLog& l, const DateTime& now) {
  Json out = Json::object();
  out["log_id"] = l.logId.value_or("");
  out["property_id"] = l.propertyId.value_or("");
  out["user_id"] = l.userId.value_or("");
  // The stored type is text. It is read into the enum and written back from it, so the backend
  // gets the enum's own spelling whatever case the record used.
  out["log_type"] = std::string(enumName(readLogType(l.logType)));
  out["title"] = l.title.value_or("");
  out["description"] = value(l.description);
  out["amount"] = value(l.amount);
  out["created_at"] = l.createdAt.value_or(now).toIso8601();
  out["resolved_at"] = value(l.resolvedAt);
  out["metadata"] = l.metadata.value_or(Json::object());
  out["updated_at"] = value(l.updatedAt);
  return out;
}

Json toBackendRow(const Property& p) {
  Json out = Json::object();
  out["property_id"] = value(p.propertyId);
  out["parent_id"] = value(p.parentId);
  out["user_id"] = value(p.userId);
  out["property_name"] = p.propertyName;
  out["property_area"] = value(p.propertyArea);
  out["bedroom_count"] = value(p.bedroomCount);
  out["bathroom_count"] = value(p.bathroomCount);
  out["property_address"] = value(p.propertyAddress);
  out["property_type"] = name(p.propertyType);
  out["property_condition"] = name(p.propertyCondition);
  Json owners = Json::array();
  // value_or returns a copy that lives for the whole loop, so iterating over it is valid even when
  // the owners are absent and the fallback is an empty list. Each owner is written by its own
  // toJson.
  for (const auto& o : p.owners.value_or(std::vector<PropertyOwner>{})) owners.push_back(o.toJson());
  out["owners"] = std::move(owners);
  out["property_picture_urls"] = Json(p.propertyPictureUrls.value_or(std::vector<std::string>{}));
  out["updated_at"] = value(p.updatedAt);
  out["created_by"] = value(p.createdBy);
  return out;
}

// Each alternative of the variant is handled at compile time. The lambda names its return type
// because its branches yield both Json and nullopt, and std::visit needs one type from them all.
std::optional<Json> toBackendRow(const StoredRecord& record, const DateTime& now) {
  return std::visit(
      [&](const auto& r) -> std::optional<Json> {
        using T = std::decay_t<decltype(r)>;
        // The `if constexpr` chain compiles only the branch that fits T. The summary types must be
        // caught before the last branch, since no overload takes them. A model added to
        // StoredRecord lands in that last branch and builds only once it has an overload taking
        // the record alone.
        if constexpr (std::is_same_v<T, Contract> || std::is_same_v<T, PropertyLog>) return toBackendRow(r, now);
        else if constexpr (std::is_same_v<T, SummaryCount> || std::is_same_v<T, SummaryCountTotal>) return std::nullopt;
        else return toBackendRow(r);
      },
      record);
}

}  // namespace tenvora
