/*
 * Converts a property log between three shapes: a JSON row, the PropertyLogModel and the stored
 * PropertyLog record. Only the JSON reader has a failure path: its helpers throw a ReadError,
 * which fromJson catches and turns into a Failure, so that exception does not reach callers. Times
 * that must be set but are missing come from the Clock passed in, which lets a caller fix the
 * result.
 */
#include "features/property/domain/PropertyLogModel.h"

#include "core/foundation/AppLog.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora {
namespace {

struct ReadError {
  std::string message;
};

// A missing key and an explicit null look the same to callers. The pointer leads into the row and
// lives no longer than the row does.
const Json* present(const Json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return nullptr;
  return &*it;
}

// Absent gives nullopt, while a value of another kind throws and so ends the whole read. boundText
// gets a copy, so the row itself stays as it came.
std::optional<std::string> text(const Json& row, const char* key) {
  const Json* v = present(row, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw ReadError{std::string("\"") + key + "\" is not a text: " + v->type_name()};
  std::string out = v->get<std::string>();
  boundText(out, std::string("\"") + key + "\"");
  return out;
}

std::optional<DateTime> time(const Json& row, const char* key) {
  auto t = text(row, key);
  if (!t) return std::nullopt;
  auto parsed = DateTime::parse(*t);
  if (!parsed) throw ReadError{std::string("\"") + key + "\" is not a date-time: " + *t};
  return recordDate(parsed, std::string("\"") + key + "\"");
}

Json timeJson(const std::optional<DateTime>& t) { return t ? Json(t->toIso8601()) : Json(nullptr); }

}  // namespace

Result<PropertyLogModel> PropertyLogModel::fromJson(const Json& json, const Clock& clock) {
  if (!json.is_object()) return Failure::server("A property log row is not a map");
  try {
    PropertyLogModel m;
    // The id is read before the metadata because the warning about dropped metadata names the log
    // by it.
    m.logId = text(json, "log_id").value_or("");
    m.propertyId = text(json, "property_id").value_or("");
    m.userId = text(json, "user_id").value_or("");
    m.logType = parseLogType(text(json, "log_type"));
    m.title = text(json, "title").value_or("");
    m.description = text(json, "description");
    // A value of another kind rejects the row, whereas a number that is not finite costs only the
    // amount.
    if (const Json* a = present(json, "amount")) {
      if (!a->is_number()) throw ReadError{std::string("\"amount\" is not a number: ") + a->type_name()};
      m.amount = finiteAmount(a->get<double>());
      if (!m.amount) appLog("⚠️ Read \"amount\" as missing: it is not a finite number", LogLevel::warning);
    }
    // value_or evaluates its argument first, so the clock is asked on each read, even when the row
    // has a time.
    m.createdAt = time(json, "created_at").value_or(clock.now());
    m.resolvedAt = time(json, "resolved_at");
    // Metadata beyond the bounds is dropped and the log still reads; metadata that is no map fails
    // the row.
    if (const Json* meta = present(json, "metadata")) {
      if (!meta->is_object()) throw ReadError{std::string("\"metadata\" is not a map: ") + meta->type_name()};
      if (auto excess = jsonBoundsExceeded(*meta))
        appLog("⚠️ Dropped \"metadata\" of log " + m.logId + ": " + *excess, LogLevel::warning);
      else
        m.metadata = *meta;
    }
    m.updatedAt = time(json, "updated_at");
    return m;
  } catch (const ReadError& e) {
    return Failure::server(e.message);
  }
}

Json PropertyLogModel::toJson() const {
  return Json{{"log_id", logId},
              {"property_id", propertyId},
              {"user_id", userId},
              {"log_type", std::string(enumName(logType))},
              {"title", title},
              {"description", description ? Json(*description) : Json(nullptr)},
              {"amount", amount ? Json(*amount) : Json(nullptr)},
              {"created_at", createdAt.toIso8601()},
              {"resolved_at", timeJson(resolvedAt)},
              {"metadata", metadata ? *metadata : Json(nullptr)},
              {"updated_at", timeJson(updatedAt)}};
}

// Needs no Result: absent texts become "" and an absent type becomes note, so a sparse record
// still gives a full model.
PropertyLogModel PropertyLogModel::fromStoredRecord(const PropertyLog& r, const Clock& clock) {
  PropertyLogModel m;
  m.logId = r.logId.value_or("");
  m.propertyId = r.propertyId.value_or("");
  m.userId = r.userId.value_or("");
  m.logType = parseLogType(r.logType);
  m.title = r.title.value_or("");
  m.description = r.description;
  m.amount = r.amount;
  m.createdAt = r.createdAt.value_or(clock.now());
  m.resolvedAt = r.resolvedAt;
  m.metadata = r.metadata;
  m.updatedAt = r.updatedAt;
  return m;
}

PropertyLog PropertyLogModel::toStoredRecord(const Clock& clock) const {
  PropertyLog r;
  r.logId = logId;
  r.propertyId = propertyId;
  r.userId = userId;
  r.logType = std::string(enumName(logType));
  r.title = title;
  r.description = description;
  r.amount = amount;
  r.createdAt = createdAt;
  r.resolvedAt = resolvedAt;
  r.metadata = metadata;
  r.updatedAt = updatedAt.value_or(clock.now());
  return r;
}

PropertyLogModel PropertyLogModel::copyWith(const PropertyLogChanges& c) const {
  PropertyLogModel m = *this;
  if (c.logId) m.logId = *c.logId;
  if (c.createdAt) m.createdAt = *c.createdAt;
  // An unset resolvedAt means "keep the old one", so taking the time away, which makes the log
  // unresolved, needs its own flag.
  if (c.clearResolvedAt) m.resolvedAt.reset();
  else if (c.resolvedAt) m.resolvedAt = c.resolvedAt;
  if (c.updatedAt) m.updatedAt = c.updatedAt;
  return m;
}

}  // namespace tenvora
