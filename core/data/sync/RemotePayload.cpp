/*
 * Builds the backend row of one local record and decides whether it can be sent now. The record is
 * loaded and converted, then its parent references are checked in order, and the first one that is
 * not ready defers the record with a reason. Only a record that passes has its file columns
 * transformed, so no file work is spent on a deferred one. Without a local record or a known row
 * form the result is a default payload.
 */
#include "core/data/sync/RemotePayload.h"

#include "core/data/models/BackendRowForms.h"
#include "core/data/queue/BackendTables.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

namespace {

std::string keys(const Json& row) {
  std::string out;
  for (const auto& [k, _] : row.items()) out += (out.empty() ? "" : ", ") + k;
  return out;
}

std::string text(const Json& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The deferral lines each table has always written, with the reason when it is not a missing record.
void logDeferral(const std::string& table, const std::string& id, const std::string& column, const std::string& parent,
                 const std::string& problem, const std::string& reason, const std::string& missing) {
  // "non-existent" in the log line already covers a missing record, so only another problem is
  // added, as in "tenant t1 (held back in this run)".
  const std::string why = problem == "missing locally" ? std::string() : " (" + problem + ")";
  const std::string what = column == "tenant_id" ? "tenant" : column == "contract_id" ? "contract" : "property";
  if (table == "properties") {
    appLog("Property " + id + " references non-existent parent " + parent + why + ". Deferring sync.",
           LogLevel::warning);
  } else if (table == "lease_contracts" || table == "lease_agreements" || table == "user_property_access") {
    const std::string subject = table == "lease_contracts" ? "Contract " : table == "lease_agreements" ? "Agreement "
                                                                                                     : "Access grant ";
    appLog(subject + id + " references non-existent " + what + " " + parent + why + ", will retry later",
           LogLevel::warning);
  } else {
    const auto* known = backendTableByName(table);
    appLog("⏸️ Deferring " + std::string(known ? known->modelType : table) + "/" + id + ": " + reason + " (missing: " +
               missing + ")",
           LogLevel::info);
  }
}

RemotePayload deferred(std::string reason) {
  RemotePayload p;
  p.kind = RemotePayload::Kind::defer;
  p.reason = std::move(reason);
  return p;
}

}  // namespace

RemotePayloadBuilder::RemotePayloadBuilder(SyncStore& store, FileSync& files, const SyncReport& report,
                                           std::shared_ptr<Clock> clock, SyncPause pause)
    : store_(store), files_(files), report_(report), clock_(std::move(clock)), pause_(std::move(pause)) {}

// An empty result means the parent is ready. The report is asked first because a parent held back
// in this run may well exist locally, and the lookup alone would let the child through.
std::string RemotePayloadBuilder::parentProblem(const std::string& parentTable, const std::string& parentId) {
  if (report_.heldBack(parentTable, parentId)) return "held back in this run";
  auto found = store_.exists(parentTable, parentId);
  if (!found) return "local read failed: " + found.failure().message;
  return found.value() ? std::string() : "missing locally";
}

QCoro::Task<RemotePayload> RemotePayloadBuilder::buildRemotePayload(std::string table, std::string entityId) {
  auto found = store_.record(table, entityId);
  if (!found) {
    appLog("Error retrieving local model for " + table + "/" + entityId + ": " + found.failure().message,
           LogLevel::error);
    // A failed read does not show that the record is gone, so it is deferred and not reported as
    // absent.
    co_return deferred("local read failed: " + found.failure().message);
  }
  if (!found.value()) {
    // The list only picks the log text; both branches lead to the same result.
    if (table != "properties" && table != "property_logs" && table != "tenants" && table != "lease_contracts" &&
        table != "lease_agreements" && table != "lease_payments" && table != "user_property_access") {
      appLog("Unknown table name for local model retrieval: " + table, LogLevel::error);
    } else {
      appLog("Local model not found for " + table + "/" + entityId, LogLevel::warning);
    }
    co_return RemotePayload{};
  }
  auto rowOr = toBackendRow(*found.value(), clock_->now());
  if (!rowOr) {
    appLog("Unknown table name for local model retrieval: " + table, LogLevel::error);
    co_return RemotePayload{};
  }
  Json row = std::move(*rowOr);

  // The parents whose rows the backend must hold first, in the order they are checked.
  for (const auto& parent : parentReferencesOf(table)) {
    const std::string parentId = text(row, std::string(parent.column).c_str());
    // An optional reference that is not set has no parent to wait for.
    if (parentId.empty()) continue;
    // Within one table the order of sending decides; the hierarchy of properties handles its own parents.
    const bool sameTable = std::string(parent.table) == table;
    const std::string parentTable(parent.table);
    // For a parent in the same table only local existence is tested. Whether it was held back is
    // left to upsertPropertiesHierarchically, which asks the report in every pass.
    std::string problem = sameTable ? std::string() : parentProblem(parentTable, parentId);
    if (sameTable) {
      auto exists = store_.exists(parentTable, parentId);
      if (!exists) problem = "local read failed: " + exists.failure().message;
      else if (!exists.value()) problem = "missing locally";
    }
    // A payment is often written right after its agreement: look again after short pauses.
    if (table == "lease_payments" && std::string(parent.column) == "agreement_id")
      for (auto wait : kAgreementRetryPauses) {
        // Tested before each pause, so an agreement that is already there costs no wait. A
        // held-back parent or a failed read also ends the retries, and if the pauses run out the
        // last problem stands.
        if (problem != "missing locally") break;
        co_await pause_(wait);
        problem = parentProblem(parentTable, parentId);
      }
    // No problem means this parent is ready and the next reference is checked.
    if (problem.empty()) continue;
    const std::string missing = std::string(parent.modelType) + "/" + parentId;
    std::string reason = std::string(parent.modelType) + " " + parentId + " not ready";
    if (table == "property_logs") reason += " for Log " + entityId;
    // Property p1 missing for log l1 gives "Property p1 not ready for Log l1"; a tenant held back
    // gives "Tenant t1 not ready (held back in this run)".
    if (problem != "missing locally") reason += " (" + problem + ")";
    logDeferral(table, entityId, std::string(parent.column), parentId, problem, reason, missing);
    co_return deferred(std::move(reason));
  }

  RemotePayload out;
  out.kind = RemotePayload::Kind::row;
  if (table == "properties" || table == "tenants" || table == "lease_contracts") {
    // The row is moved in and comes back changed, together with the files that belong to it, so
    // `row` must not be used after this.
    auto transformed = co_await files_.transform(table, entityId, std::move(row));
    out.row = std::move(transformed.row);
    out.files = std::move(transformed.files);
    const char* what = table == "properties" ? "property" : table == "tenants" ? "tenant" : "contract";
    appLog(std::string("Retrieved complete ") + what + " model with transformed URLs: " + keys(out.row),
           LogLevel::debug);
  } else {
    // Other tables send the converted row as it is, with `files` left at its default.
    out.row = std::move(row);
  }
  co_return out;
}

}  // namespace tenvora
