/*
 * Describes at compile time how the stored structs map to backend and local columns. Each
 * ModelSchema specialization holds a backend table name, the unique field names, a conflict column
 * that may be empty, and a tuple whose entries tie a field's names to a member pointer and a
 * codec. The field helpers build those entries and derive the codec from the member's type unless
 * one is given. ModelAdapter walks the tuple for its conversions, so entry order sets column
 * order, and a struct member without an entry, such as primaryKey, is skipped by that walk.
 */
#pragma once
// The field tables of the nine stored models: field name, backend column, local column and codec, in field order.
// Internal to the adapters.
#include <array>
#include <string_view>
#include <tuple>

#include "core/data/models/FieldCodecs.h"
#include "core/data/models/StoredRecord.h"

namespace tenvora::detail {

// The codec is carried purely as a type, so entries of one model can differ in type and have to
// sit in a tuple rather than an array. The string views own nothing; the schemas below point them
// at literals, which live for the whole program.
template <class T, class M, class C>
struct Field {
  using Member = M;
  using Codec = C;
  // Compared as exact text with the names in unique, so the spelling must agree in both places.
  std::string_view name;
  // The key looked up in, and written to, backend JSON rows.
  std::string_view remote;
  // The column looked up in, and written to, local rows; it also goes into the lookup SQL for
  // unique fields.
  std::string_view local;
  // Applied as record.*member for reading and for writing, so one entry serves both directions.
  M T::*member;
};

// A field whose backend and local columns share one name.
template <class C = void, class T, class M>
constexpr auto field(std::string_view name, std::string_view column, M T::*member) {
  using Codec = std::conditional_t<std::is_void_v<C>, FieldCodec<M>, C>;
  // With C left at void the codec follows from the member type, so paymentId gets the FieldCodec
  // for an optional string. The single column name fills both the remote and the local slot.
  return Field<T, M, Codec>{name, column, column, member};
}
// A field whose backend key differs from its local column.
template <class T, class M>
constexpr auto field(std::string_view name, std::string_view remote, std::string_view local, M T::*member) {
  // Chosen by its fourth argument and offers no codec override. The backend name comes before the
  // local one; both are string views, so the compiler cannot catch a swap.
  return Field<T, M, FieldCodec<M>>{name, remote, local, member};
}

// Declared without a body, so using an adapter for a type that has no specialization fails to
// compile instead of running with an empty mapping.
template <class T>
struct ModelSchema;

template <>
struct ModelSchema<Agreement> {
  static constexpr std::string_view remoteTable = "lease_agreements";
  // Holds field names, not column names: the adapter translates agreementId to agreement_id when
  // it builds its lookup. The other id fields, such as contractId, take no part in matching a row.
  static constexpr std::array<std::string_view, 1> unique{"agreementId"};
  static constexpr std::string_view conflictColumn{};
  // Adding an entry here adds the column to reads, writes and column lists at once, so the local
  // table needs a column of the same name before such a row can be stored.
  static constexpr auto fields = std::make_tuple(
      field("agreementId", "agreement_id", &Agreement::agreementId),
      field("contractId", "contract_id", &Agreement::contractId),
      field("paymentCycle", "payment_cycle", &Agreement::paymentCycle),
      field("rentPrice", "rent_price", &Agreement::rentPrice), field("userId", "user_id", &Agreement::userId),
      field("propertyId", "property_id", &Agreement::propertyId),
      field("createdBy", "created_by", &Agreement::createdBy),
      field("updatedAt", "updated_at", &Agreement::updatedAt));
};

template <>
struct ModelSchema<Contract> {
  static constexpr std::string_view remoteTable = "lease_contracts";
  static constexpr std::array<std::string_view, 1> unique{"contractId"};
  static constexpr std::string_view conflictColumn{};
  // isDurationPreferred takes the four-argument form because its names differ. Reading a backend
  // row looks for duration_preferred and reading a local row looks for is_duration_preferred, yet
  // both fill the same member.
  static constexpr auto fields = std::make_tuple(
      field("contractId", "contract_id", &Contract::contractId), field("userId", "user_id", &Contract::userId),
      field("tenantId", "tenant_id", &Contract::tenantId), field("propertyId", "property_id", &Contract::propertyId),
      field("propertyType", "property_type", &Contract::propertyType),
      field("contractStartDate", "contract_start_date", &Contract::contractStartDate),
      // The backend calls the flag "duration_preferred" in every row it sends or takes.
      field("isDurationPreferred", "duration_preferred", "is_duration_preferred", &Contract::isDurationPreferred),
      field("contractEndDate", "contract_end_date", &Contract::contractEndDate),
      field("contractEndedOn", "contract_ended_on", &Contract::contractEndedOn),
      field("createdBy", "created_by", &Contract::createdBy), field("updatedAt", "updated_at", &Contract::updatedAt),
      field("governmentContractUrl", "government_contract_url", &Contract::governmentContractUrl));
};

template <>
struct ModelSchema<Payment> {
  static constexpr std::string_view remoteTable = "lease_payments";
  // A local payment is found by payment_id alone, so a record without a paymentId gets no lookup
  // result, whatever its agreementId.
  static constexpr std::array<std::string_view, 1> unique{"paymentId"};
  static constexpr std::string_view conflictColumn{};
  static constexpr auto fields = std::make_tuple(
      field("paymentId", "payment_id", &Payment::paymentId),
      field("agreementId", "agreement_id", &Payment::agreementId),
      field("actualPayedDate", "actual_payed_date", &Payment::actualPayedDate),
      field("paidAmount", "paid_amount", &Payment::paidAmount),
      field("paidForCycle", "paid_for_cycle", &Payment::paidForCycle), field("userId", "user_id", &Payment::userId),
      field("propertyId", "property_id", &Payment::propertyId), field("updatedAt", "updated_at", &Payment::updatedAt),
      field("createdBy", "created_by", &Payment::createdBy));
};

template <>
struct ModelSchema<Property> {
  static constexpr std::string_view remoteTable = "properties";
  static constexpr std::array<std::string_view, 1> unique{"propertyId"};
  static constexpr std::string_view conflictColumn{};
  // propertyName is a plain string while the other members are optionals, so it gets a different
  // FieldCodec instantiation from fields such as propertyAddress. owners and propertyPictureUrls
  // hold vectors, and their codecs are the ones that mark a local column as a list.
  static constexpr auto fields = std::make_tuple(
      field("propertyId", "property_id", &Property::propertyId), field("parentId", "parent_id", &Property::parentId),
      field("userId", "user_id", &Property::userId), field("propertyName", "property_name", &Property::propertyName),
      field("propertyArea", "property_area", &Property::propertyArea),
      field("bedroomCount", "bedroom_count", &Property::bedroomCount),
      field("bathroomCount", "bathroom_count", &Property::bathroomCount),
      field("propertyAddress", "property_address", &Property::propertyAddress),
      field("propertyType", "property_type", &Property::propertyType),
      field("propertyCondition", "property_condition", &Property::propertyCondition),
      field("owners", "owners", &Property::owners),
      field("propertyPictureUrls", "property_picture_urls", &Property::propertyPictureUrls),
      field("createdBy", "created_by", &Property::createdBy), field("updatedAt", "updated_at", &Property::updatedAt));
};

template <>
struct ModelSchema<PropertyLog> {
  static constexpr std::string_view remoteTable = "property_logs";
  // Many logs can share a propertyId, so only logId identifies a row.
  static constexpr std::array<std::string_view, 1> unique{"logId"};
  static constexpr std::string_view conflictColumn{};
  static constexpr auto fields = std::make_tuple(
      field("logId", "log_id", &PropertyLog::logId), field("propertyId", "property_id", &PropertyLog::propertyId),
      field("userId", "user_id", &PropertyLog::userId), field("logType", "log_type", &PropertyLog::logType),
      field("title", "title", &PropertyLog::title), field("description", "description", &PropertyLog::description),
      field("amount", "amount", &PropertyLog::amount), field("createdAt", "created_at", &PropertyLog::createdAt),
      field("resolvedAt", "resolved_at", &PropertyLog::resolvedAt),
      field("metadata", "metadata", &PropertyLog::metadata),
      field("updatedAt", "updated_at", &PropertyLog::updatedAt));
};

template <>
struct ModelSchema<SummaryCount> {
  static constexpr std::string_view remoteTable = "summary_counts";
  // Matching on propertyId alone presumes one summary row per property; userId is stored but does
  // not narrow the lookup.
  static constexpr std::array<std::string_view, 1> unique{"propertyId"};
  static constexpr std::string_view conflictColumn{};
  // propertyType and propertyCounts name their codecs explicitly, which bypasses the choice by
  // member type. The propertyType entry of Property takes the default instead, so the two entries
  // are set up independently.
  static constexpr auto fields = std::make_tuple(
      field("propertyId", "property_id", &SummaryCount::propertyId), field("userId", "user_id", &SummaryCount::userId),
      field("parentId", "parent_id", &SummaryCount::parentId),
      field<UpperPropertyTypeCodec>("propertyType", "property_type", &SummaryCount::propertyType),
      field<CountsCodec>("propertyCounts", "property_counts", &SummaryCount::propertyCounts));
};

template <>
struct ModelSchema<SummaryCountTotal> {
  static constexpr std::string_view remoteTable = "summary_count_totals";
  // Both values are needed to identify a row, since one user can have a total for each
  // totalCountType. A record with a userId but no totalCountType is treated as having no match,
  // and no query is run. The order here is also the order of the bound parameters.
  static constexpr std::array<std::string_view, 2> unique{"userId", "totalCountType"};
  static constexpr std::string_view conflictColumn{};
  static constexpr auto fields = std::make_tuple(
      field("userId", "user_id", &SummaryCountTotal::userId),
      field("totalCountType", "total_count_type", &SummaryCountTotal::totalCountType),
      field("totalSites", "total_sites", &SummaryCountTotal::totalSites),
      field("totalBuildings", "total_buildings", &SummaryCountTotal::totalBuildings),
      field("totalFloors", "total_floors", &SummaryCountTotal::totalFloors),
      field("totalRooms", "total_rooms", &SummaryCountTotal::totalRooms),
      field("totalTenants", "total_tenants", &SummaryCountTotal::totalTenants));
};

template <>
struct ModelSchema<Tenant> {
  static constexpr std::string_view remoteTable = "tenants";
  // Names are compared whole, so tenantId does not also select the tenantIdUrl entry.
  static constexpr std::array<std::string_view, 1> unique{"tenantId"};
  static constexpr std::string_view conflictColumn{};
  static constexpr auto fields = std::make_tuple(
      field("tenantId", "tenant_id", &Tenant::tenantId), field("userId", "user_id", &Tenant::userId),
      field("tenantFirstName", "tenant_first_name", &Tenant::tenantFirstName),
      field("tenantLastName", "tenant_last_name", &Tenant::tenantLastName),
      field("businessName", "business_name", &Tenant::businessName),
      field("tenantPhone", "tenant_phone", &Tenant::tenantPhone),
      field("tenantPictureUrl", "tenant_picture_url", &Tenant::tenantPictureUrl),
      field("tenantIdUrl", "tenant_id_url", &Tenant::tenantIdUrl),
      field("propertyId", "property_id", &Tenant::propertyId), field("createdBy", "created_by", &Tenant::createdBy),
      field("updatedAt", "updated_at", &Tenant::updatedAt));
};

template <>
struct ModelSchema<UserPropertyAccess> {
  static constexpr std::string_view remoteTable = "user_property_access";
  // This id is an ordinary field present on both sides. It is separate from the local row key,
  // which is kept in primaryKey and the _local_id column.
  static constexpr std::array<std::string_view, 1> unique{"id"};
  // Taken over as a backend column name without translation, unlike the entries of unique, which
  // are field names. Here the two happen to read the same.
  static constexpr std::string_view conflictColumn = "id";
  static constexpr auto fields = std::make_tuple(
      field("id", "id", &UserPropertyAccess::id), field("userId", "user_id", &UserPropertyAccess::userId),
      field("propertyId", "property_id", &UserPropertyAccess::propertyId),
      field("updatedAt", "updated_at", &UserPropertyAccess::updatedAt));
};

}  // namespace tenvora::detail
