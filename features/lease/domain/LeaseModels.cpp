/*
 * Builds the lease models from backend rows and converts them to and from stored records. The
 * field readers throw RowError on a bad value and readRow turns that into a failure, so a fromJson
 * gives a complete model or none. Stored records have no failure path: fromStoredRecord fills gaps
 * with defaults and unsets month counts out of range. On the way back, toStored stamps the time on
 * top of toStoredAsIs, and copyWith overlays the changes that are present. A new model field must
 * be added by hand to the reader and to both conversions, or it is lost on that path.
 */
#include "features/lease/domain/LeaseModels.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "core/data/models/RowFields.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora {
namespace {

// A row value of the wrong kind; caught by the readers and returned as their failure.
struct RowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every field read of a row passes through here, so a row that is an array or a bare value fails
// at its first field. A null result means the field is absent, which each caller decides how to
// treat.
const Json* present(const Json& row, const char* key) {
  if (!row.is_object()) throw RowError("expected a row object");
  return rowField(row, key);
}

// Numbers and booleans are not converted: an id sent as 42 instead of "42" fails the row. The text
// goes through boundText before it is returned, and date strings take the same route.
std::optional<std::string> text(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw RowError(std::string("\"") + key + "\" is not a text");
  std::string out = v->get<std::string>();
  boundText(out, std::string("\"") + key + "\"");
  return out;
}

// Only an absent date reads as unset. One that is present but does not parse throws, so a damaged
// end date cannot pass for a contract without an end.
std::optional<DateTime> date(const Json& row, const char* key) {
  const auto t = text(row, key);
  if (!t) return std::nullopt;
  auto parsed = DateTime::parse(*t);
  if (!parsed) throw RowError(std::string("\"") + key + "\" is not an ISO-8601 date: " + *t);
  return recordDate(parsed, std::string("\"") + key + "\"");
}

// An amount that is no number (infinity, NaN) is missing: no schedule or sum may run on it.
std::optional<double> finiteOrMissing(double value, const char* key) {
  auto out = finiteAmount(value);
  if (!out) appLog(std::string("⚠️ Read \"") + key + "\" as missing: it is not a finite number", LogLevel::warning);
  return out;
}

// A number of months: an integer from `least` to kMaxCycleMonths. Anything else (a cycle of 2^32 months) leaves
// the row unreadable, as a value of the wrong kind does: no schedule ever runs on it.
std::optional<std::int64_t> months(const Json& row, const char* key, std::int64_t least) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  // The JSON type decides, not the value: 3.0 is a floating-point number and is refused, although
  // it is whole.
  if (!v->is_number_integer()) throw RowError(std::string("\"") + key + "\" is not an integer");
  // A parsed count is unsigned, a built one signed: both are held to least..kMaxCycleMonths.
  const bool inRange = v->is_number_unsigned()
                           ? v->get<std::uint64_t>() >= std::uint64_t(least) &&
                                 v->get<std::uint64_t>() <= std::uint64_t(kMaxCycleMonths)
                           : v->get<std::int64_t>() >= least && v->get<std::int64_t>() <= kMaxCycleMonths;
  // `least` must not be negative, because the unsigned branch casts it: -1 would become 2^64 - 1
  // and shut out every count. The callers pass 0 or 1.
  if (!inRange)
    throw RowError(std::string("\"") + key + "\" is outside " + std::to_string(least) + ".." +
                   std::to_string(kMaxCycleMonths) + ": " + v->dump());
  return v->get<std::int64_t>();
}

// A stored number of months outside `least`..kMaxCycleMonths (kept from before it was checked) reads as unset.
std::optional<std::int64_t> storedMonths(std::optional<std::int64_t> value, const char* key, std::int64_t least) {
  // Unlike months(), this drops just the one value, so an old record still loads. With `least` 1 a
  // stored 0 becomes unset; with `least` 0 it is kept.
  if (!value || (*value >= least && *value <= kMaxCycleMonths)) return value;
  appLog(std::string("⚠️ Read the stored \"") + key + "\" " + std::to_string(*value) + " as unset: out of range",
         LogLevel::warning);
  return std::nullopt;
}

// The strict reader: the text "500" throws here, while numberFromText accepts it.
std::optional<double> number(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw RowError(std::string("\"") + key + "\" is not a number");
  return finiteOrMissing(v->get<double>(), key);
}

// A number, or the text form of whatever the row holds read as a number.
std::optional<double> numberFromText(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  if (v->is_number()) return finiteOrMissing(v->get<double>(), key);
  if (v->is_structured()) throw RowError(std::string("\"") + key + "\" is not numeric");
  // Structured values and numbers are already handled, so a value that is not a string here is a
  // boolean. It dumps as "true" or "false", which strtod cannot read, and ends in the throw below.
  std::string t = v->is_string() ? v->get<std::string>() : v->dump();
  // An empty text must be kept out: strtod would stop at once on the terminator and the result
  // would look like a valid 0. Texts over 64 characters are not parsed at all.
  if (!t.empty() && t.size() <= 64) {
    // strtod sets errno on an error but does not clear it on success, so a value left by an
    // earlier call would otherwise be mistaken for its own.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    // Out of range ("1e400") is read as the infinity it rounds to, and so as missing.
    if (end && *end == '\0' && (errno == 0 || errno == ERANGE) && !t.starts_with(' ')) return finiteOrMissing(d, key);
  }
  // Keeps the error message short: a text of 500 characters is quoted as its first 64 plus three
  // dots.
  if (t.size() > 64) t = t.substr(0, 64) + "...";
  throw RowError(std::string("\"") + key + "\" is not numeric: " + t);
}

// Runs a reader and stops at its first bad field, discarding the half-filled model. Only RowError
// is caught; other exceptions pass through to the caller.
template <class Model, class Read>
Result<Model> readRow(const char* table, Read read) {
  try {
    return read();
  } catch (const RowError& e) {
    // Gives, for example: Invalid lease_payments row: "paid_for_cycle" is not an integer.
    return Failure::server(std::string("Invalid ") + table + " row: " + e.what());
  }
}

// Tests presence, not value: a change holding 0 or "" does overwrite the field.
template <class T>
void take(std::optional<T>& field, const std::optional<T>& change) {
  if (change) field = change;
}

}  // namespace

// ----- contract -----

Result<ContractModel> ContractModel::fromJson(const Json& row) {
  return readRow<ContractModel>("lease_contracts", [&] {
    ContractModel c;
    c.contractId = text(row, "contract_id");
    c.userId = text(row, "user_id");
    c.tenantId = text(row, "tenant_id");
    c.propertyId = text(row, "property_id");
    // An absent type stays unset; the fallback to site applies only to a name that matches no
    // PropertyType.
    if (auto type = text(row, "property_type")) c.propertyType = enumByName<PropertyType>(*type).value_or(PropertyType::site);
    auto start = date(row, "contract_start_date");
    // The start date is not optional in the model, so it is the one contract field whose absence
    // fails the row.
    if (!start) throw RowError("\"contract_start_date\" is missing");
    c.contractStartDate = *start;
    // Absent or null leaves the model's default, false.
    if (const Json* v = present(row, "duration_preferred")) {
      if (!v->is_boolean()) throw RowError("\"duration_preferred\" is not a truth value");
      c.isDurationPreferred = v->get<bool>();
    }
    c.contractEndDate = date(row, "contract_end_date");
    c.contractEndedOn = date(row, "contract_ended_on");
    c.createdBy = text(row, "created_by");
    c.updatedAt = date(row, "updated_at");
    c.governmentContractUrl = text(row, "government_contract_url");
    return c;
  });
}

// The values are matched to the members by position. Many neighbours share the type optional
// string, so reordering the struct's fields without this list would still compile and mix up the
// ids.
ContractModel ContractModel::fromStoredRecord(const Contract& s, const DateTime& now) {
  return ContractModel{s.contractId,
                       s.userId,
                       s.tenantId,
                       s.propertyId,
                       s.propertyType,
                       s.contractStartDate.value_or(now),
                       s.isDurationPreferred.value_or(false),
                       s.contractEndDate,
                       s.contractEndedOn,
                       s.createdBy,
                       s.updatedAt,
                       s.governmentContractUrl};
}

// Not an exact inverse of fromStoredRecord: a start date or duration preference filled in by
// default there is written back as a real value.
Contract ContractModel::toStoredAsIs() const {
  Contract s;
  s.contractId = contractId;
  s.userId = userId;
  s.tenantId = tenantId;
  s.propertyId = propertyId;
  s.propertyType = propertyType;
  s.contractStartDate = contractStartDate;
  s.isDurationPreferred = isDurationPreferred;
  s.contractEndDate = contractEndDate;
  s.contractEndedOn = contractEndedOn;
  s.createdBy = createdBy;
  s.updatedAt = updatedAt;
  s.governmentContractUrl = governmentContractUrl;
  return s;
}

// Replaces whatever updatedAt the model holds, including one just set through copyWith.
Contract ContractModel::toStored(const DateTime& now) const {
  Contract s = toStoredAsIs();
  s.updatedAt = now;
  return s;
}

ContractModel ContractModel::copyWith(const Changes& c) const {
  ContractModel out = *this;
  take(out.contractId, c.contractId);
  take(out.userId, c.userId);
  // This field and the next are plain values in the model, while take needs an optional on both
  // sides, so they are assigned directly.
  if (c.contractStartDate) out.contractStartDate = *c.contractStartDate;
  if (c.isDurationPreferred) out.isDurationPreferred = *c.isDurationPreferred;
  take(out.contractEndDate, c.contractEndDate);
  // An end date can be set or moved here but not removed, so copyWith cannot reopen an ended
  // contract.
  take(out.contractEndedOn, c.contractEndedOn);
  take(out.createdBy, c.createdBy);
  take(out.updatedAt, c.updatedAt);
  take(out.governmentContractUrl, c.governmentContractUrl);
  return out;
}

// ----- agreement -----

Result<AgreementModel> AgreementModel::fromJson(const Json& row) {
  return readRow<AgreementModel>("lease_agreements", [&] {
    AgreementModel a;
    a.agreementId = text(row, "agreement_id");
    a.contractId = text(row, "contract_id");
    // A cycle must cover at least one month, so a row with 0 fails, whereas paid_for_cycle accepts
    // 0.
    a.paymentCycle = months(row, "payment_cycle", 1);
    // Both 1200 and "1200" give 1200.0. "1e400" leaves the price unset with a warning, and the
    // rest of the row still reads.
    a.rentPrice = numberFromText(row, "rent_price");
    a.userId = text(row, "user_id");
    a.propertyId = text(row, "property_id");
    a.updatedAt = date(row, "updated_at");
    a.createdBy = text(row, "created_by");
    return a;
  });
}

// A stored cycle of 0 or less comes out unset, and a later toStored or toStoredAsIs writes it back
// that way.
AgreementModel AgreementModel::fromStoredRecord(const Agreement& s) {
  return AgreementModel{s.agreementId, s.contractId, storedMonths(s.paymentCycle, "payment_cycle", 1), s.rentPrice,
                        s.userId,      s.propertyId, s.updatedAt,                                    s.createdBy};
}

Agreement AgreementModel::toStoredAsIs() const {
  Agreement s;
  s.agreementId = agreementId;
  s.contractId = contractId;
  s.paymentCycle = paymentCycle;
  s.rentPrice = rentPrice;
  s.userId = userId;
  s.propertyId = propertyId;
  s.createdBy = createdBy;
  s.updatedAt = updatedAt;
  return s;
}

// For local edits; a fetched row goes through toStoredAsIs instead, so that it keeps the backend's
// time.
Agreement AgreementModel::toStored(const DateTime& now) const {
  Agreement s = toStoredAsIs();
  s.updatedAt = now;
  return s;
}

AgreementModel AgreementModel::copyWith(const Changes& c) const {
  AgreementModel out = *this;
  take(out.agreementId, c.agreementId);
  take(out.contractId, c.contractId);
  take(out.paymentCycle, c.paymentCycle);
  take(out.rentPrice, c.rentPrice);
  take(out.userId, c.userId);
  take(out.propertyId, c.propertyId);
  take(out.updatedAt, c.updatedAt);
  take(out.createdBy, c.createdBy);
  return out;
}

// ----- payment -----

Result<PaymentModel> PaymentModel::fromJson(const Json& row) {
  return readRow<PaymentModel>("lease_payments", [&] {
    PaymentModel p;
    p.paymentId = text(row, "payment_id");
    p.agreementId = text(row, "agreement_id");
    p.actualPayedDate = date(row, "actual_payed_date");
    // Must be a JSON number, unlike rent_price: a numeric text fails the whole payment row.
    p.paidAmount = number(row, "paid_amount");
    // Zero is a legal count here, and emptyPayment uses it too.
    p.paidForCycle = months(row, "paid_for_cycle", 0);
    p.userId = text(row, "user_id");
    p.propertyId = text(row, "property_id");
    p.updatedAt = date(row, "updated_at");
    p.createdBy = text(row, "created_by");
    return p;
  });
}

// A stored count of -3 becomes unset, so it cannot subtract months from a sum; unset counts as one
// month there.
PaymentModel PaymentModel::fromStoredRecord(const Payment& s) {
  return PaymentModel{s.paymentId, s.agreementId, s.actualPayedDate, s.paidAmount,
                      storedMonths(s.paidForCycle, "paid_for_cycle", 0),
                      s.userId,    s.propertyId,  s.updatedAt,       s.createdBy};
}

Payment PaymentModel::toStoredAsIs() const {
  Payment s;
  s.paymentId = paymentId;
  s.agreementId = agreementId;
  s.actualPayedDate = actualPayedDate;
  s.paidAmount = paidAmount;
  s.paidForCycle = paidForCycle;
  s.userId = userId;
  s.propertyId = propertyId;
  s.updatedAt = updatedAt;
  s.createdBy = createdBy;
  return s;
}

Payment PaymentModel::toStored(const DateTime& now) const {
  Payment s = toStoredAsIs();
  s.updatedAt = now;
  return s;
}

PaymentModel PaymentModel::copyWith(const Changes& c) const {
  PaymentModel out = *this;
  take(out.paymentId, c.paymentId);
  take(out.agreementId, c.agreementId);
  take(out.actualPayedDate, c.actualPayedDate);
  take(out.paidAmount, c.paidAmount);
  take(out.paidForCycle, c.paidForCycle);
  take(out.userId, c.userId);
  take(out.propertyId, c.propertyId);
  take(out.updatedAt, c.updatedAt);
  take(out.createdBy, c.createdBy);
  return out;
}

// ----- tenant -----

Result<TenantModel> TenantModel::fromJson(const Json& row) {
  return readRow<TenantModel>("tenants", [&] {
    TenantModel t;
    t.tenantId = text(row, "tenant_id");
    t.userId = text(row, "user_id");
    // A missing first name becomes "", as the member is a plain string. The last name stays unset
    // here, while fromStoredRecord turns a missing one into "".
    t.tenantFirstName = text(row, "tenant_first_name").value_or("");
    t.tenantLastName = text(row, "tenant_last_name");
    t.businessName = text(row, "business_name");
    t.tenantPhone = text(row, "tenant_phone");
    t.tenantPictureUrl = text(row, "tenant_picture_url");
    t.tenantIdUrl = text(row, "tenant_id_url");
    t.propertyId = text(row, "property_id");
    t.updatedAt = date(row, "updated_at");
    t.createdBy = text(row, "created_by");
    return t;
  });
}

TenantModel TenantModel::fromStoredRecord(const Tenant& s) {
  return TenantModel{s.tenantId,         s.userId,      s.tenantFirstName, s.tenantLastName.value_or(""),
                     s.businessName,     s.tenantPhone, s.tenantPictureUrl, s.tenantIdUrl,
                     s.propertyId,       s.updatedAt,   s.createdBy};
}

// A last name that fromStoredRecord defaulted to "" is stored as "", not as unset.
Tenant TenantModel::toStoredAsIs() const {
  Tenant s;
  s.tenantId = tenantId;
  s.userId = userId;
  s.tenantFirstName = tenantFirstName;
  s.tenantLastName = tenantLastName;
  s.businessName = businessName;
  s.tenantPhone = tenantPhone;
  s.tenantPictureUrl = tenantPictureUrl;
  s.tenantIdUrl = tenantIdUrl;
  s.propertyId = propertyId;
  s.createdBy = createdBy;
  s.updatedAt = updatedAt;
  return s;
}

Tenant TenantModel::toStored(const DateTime& now) const {
  Tenant s = toStoredAsIs();
  s.updatedAt = now;
  return s;
}

TenantModel TenantModel::copyWith(const Changes& c) const {
  TenantModel out = *this;
  take(out.tenantId, c.tenantId);
  take(out.userId, c.userId);
  take(out.tenantPictureUrl, c.tenantPictureUrl);
  take(out.tenantIdUrl, c.tenantIdUrl);
  // Moves the tenant to another unit. An absent change keeps the current one, so unassigning a
  // tenant cannot be done through copyWith.
  take(out.propertyId, c.propertyId);
  take(out.updatedAt, c.updatedAt);
  take(out.createdBy, c.createdBy);
  return out;
}

// Built once on first use and shared, so the reference stays valid for later callers. Its ids are
// empty strings rather than unset: has_value() on paymentId is true, and telling the placeholder
// from a real payment takes a look at the text.
const PaymentModel& emptyPayment() {
  static const PaymentModel empty{std::string(), std::string(), std::nullopt, 0.0, 0,
                                  std::string(), std::string(), std::nullopt, std::string()};
  return empty;
}

}  // namespace tenvora
