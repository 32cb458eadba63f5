/*
 * Compares the records on the device with the backend, hands the differences it finds to repair
 * and sums them up in a report. runIntegrityCheck gathers issues from three passes: queued writes
 * for records that no longer exist locally, records the backend lacks or holds in an older state,
 * and properties whose parent is missing. The middle pass fills counts_, from which the report
 * takes its totals. index_ holds the queued jobs during a run and keeps records whose changes are
 * still waiting out of the comparison.
 */
#include "core/data/sync/IntegrityCheck.h"

#include <unordered_map>
#include <unordered_set>

#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Property.h"
#include "core/data/models/Tenant.h"
#include "core/data/models/UserPropertyAccess.h"
#include "core/data/queue/QueueUrls.h"
#include "core/data/sync/SyncEngine.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

// Issues take precedence over unread records, and a pass is reported only when there are neither.
// With 3 issues, 40 compared, 2 skipped and 1 unread, the text says 3 issues in 40 entities and
// then adds the skipped and the unread records.
std::string IntegrityReport::summary() const {
  std::string s;
  if (hasIssues) s = "⚠️ Found " + std::to_string(issueCount) + " issues in " + std::to_string(verifiedCount) + " entities";
  else if (unreadCount > 0) s = "⚠️ Integrity check incomplete: " + std::to_string(verifiedCount) + " entities verified";
  else s = "✅ Integrity check passed: " + std::to_string(verifiedCount) + " entities verified";
  if (skippedCount > 0) s += ", " + std::to_string(skippedCount) + " skipped (changes queued)";
  if (unreadCount > 0) s += ", " + std::to_string(unreadCount) + " not compared (backend read failed)";
  return s;
}

IntegrityCheck::IntegrityCheck(std::shared_ptr<DataRepository> repository, SyncEngine& engine,
                               std::shared_ptr<SyncStore> store, std::shared_ptr<SyncRemote> remote)
    : repository_(std::move(repository)), engine_(engine), store_(std::move(store)), remote_(std::move(remote)) {}

// The passes run in a fixed order, and a failed local read in any of them ends the check without
// repairs. A backend read that fails does not end it; those records are counted as unread.
QCoro::Task<Result<IntegrityReport>> IntegrityCheck::runIntegrityCheck(std::string userId) {
  appLog("🔍 Starting comprehensive data integrity check for user " + userId + "...", LogLevel::warning);
  index_.reset();
  checking_ = true;
  // Each early exit goes through here, so checking_ and index_ are reset on failure just as they
  // are at the end of a full run.
  auto fail = [this](const Failure& f) -> Result<IntegrityReport> {
    appLog("❌ Integrity check failed: " + f.message, LogLevel::error);
    checking_ = false;
    index_.reset();
    return f;
  };
  std::vector<IntegrityIssue> issues;
  auto queued = findQueuedJobsForDeletedEntities();
  if (!queued) co_return fail(queued.failure());
  issues = std::move(queued).value();
  auto missing = co_await findEntitiesMissingFromRemote(userId);
  if (!missing) co_return fail(missing.failure());
  issues.insert(issues.end(), missing.value().begin(), missing.value().end());
  auto orphans = findOrphanedProperties();
  if (!orphans) co_return fail(orphans.failure());
  issues.insert(issues.end(), orphans.value().begin(), orphans.value().end());

  if (!issues.empty()) {
    appLog("🔧 Auto-repair enabled: fixing " + std::to_string(issues.size()) + " issues...", LogLevel::warning);
    co_await repairIntegrityIssues(issues);
  }
  checking_ = false;
  index_.reset();
  // The issue count is what was found before the repair; nothing is compared again afterwards. It
  // covers all three passes while the compared count comes from the middle one alone, so it can be
  // the larger of the two.
  IntegrityReport report{counts_.compared, static_cast<int>(issues.size()), !issues.empty(), counts_.skipped,
                         counts_.unread};
  appLog(report.summary(), LogLevel::warning);
  co_return report;
}

// A queued DELETE is skipped because its record is expected to be gone. Any other queued request
// for a table needs its record on the device, and one without it is reported as a mismatch.
Result<std::vector<IntegrityIssue>> IntegrityCheck::findQueuedJobsForDeletedEntities() {
  auto rows = store_->queueRows();
  if (!rows) return rows.failure();
  std::vector<IntegrityIssue> issues;
  for (const auto& row : rows.value()) {
    const auto table = tableFromRestUrl(row.url);
    if (!table || row.requestMethod == "DELETE") continue;
    const EntityRef ref = entityRefFromRequest(row.url);
    if (engine_.existsLocally(*table, ref.entityId)) continue;
    issues.push_back({ref.modelType, ref.entityId, IntegrityIssueType::queueMismatch,
                      "Queued " + row.requestMethod + " operation for deleted local entity"});
  }
  return issues;
}

Result<std::set<std::string>> IntegrityCheck::accessiblePropertyIds(const std::string& userId) {
  auto grants = repository_->get<UserPropertyAccess>({Condition::eq("userId", userId)});
  if (!grants) return grants.failure();
  std::set<std::string> ids;
  // The user id is checked again on each result, so the scope does not depend on how the
  // repository applies the condition.
  for (const auto& g : grants.value())
    if (g.userId == userId) ids.insert(g.propertyId);
  return ids;
}

namespace {
// A record without the id is in no set, so an unset property or contract never brings it into
// scope.
bool isIn(const std::optional<std::string>& value, const std::set<std::string>& set) {
  return value && set.count(*value) > 0;
}
bool isUser(const std::optional<std::string>& value, const std::string& userId) { return value && *value == userId; }
}  // namespace

// Walks the tables from parent to child, because the contracts found in scope decide which
// agreements count, and those decide which payments do. A contract of the user brings in its
// agreements and their payments, even when no property is granted.
QCoro::Task<Result<std::vector<IntegrityIssue>>> IntegrityCheck::findEntitiesMissingFromRemote(std::string userId) {
  // Reads need the backend: open a remote-read window unless the run already switched to sync.
  std::optional<ClientModeWindow> window;
  if (repository_->conditionalClient().mode() != ClientMode::sync)
    window.emplace(repository_->conditionalClient(), ClientMode::remoteRead);

  counts_ = {};
  std::vector<IntegrityIssue> issues;
  // The index must exist before the first comparison. Without it compareWithRemote treats no
  // record as queued and would report changes that are simply waiting to be sent.
  if (auto indexed = ensureQueueIndex(); !indexed) co_return indexed.failure();
  auto accessible = accessiblePropertyIds(userId);
  if (!accessible) co_return accessible.failure();
  const auto& granted = accessible.value();

  auto properties = repository_->get<Property>();
  if (!properties) co_return properties.failure();
  std::vector<KeyedRecord> keyed;
  for (const auto& p : properties.value())
    if (isUser(p.userId, userId) || isIn(p.propertyId, granted)) keyed.push_back({p.propertyId, p.updatedAt});
  counts_ += co_await compareWithRemote("Property", "properties", "property_id", std::move(keyed), &issues);

  auto tenants = repository_->get<Tenant>();
  if (!tenants) co_return tenants.failure();
  // keyed was moved into the previous comparison. Clearing it brings the vector back to a known
  // empty state before it is filled again.
  keyed.clear();
  for (const auto& t : tenants.value())
    if (isUser(t.userId, userId) || isIn(t.propertyId, granted)) keyed.push_back({t.tenantId, t.updatedAt});
  counts_ += co_await compareWithRemote("Tenant", "tenants", "tenant_id", std::move(keyed), &issues);

  auto contracts = repository_->get<Contract>();
  if (!contracts) co_return contracts.failure();
  keyed.clear();
  std::set<std::string> contractsInScope;
  for (const auto& c : contracts.value()) {
    if (!isUser(c.userId, userId) && !isIn(c.propertyId, granted)) continue;
    keyed.push_back({c.contractId, c.updatedAt});
    if (c.contractId) contractsInScope.insert(*c.contractId);
  }
  counts_ += co_await compareWithRemote("Contract", "lease_contracts", "contract_id", std::move(keyed), &issues);

  auto agreements = repository_->get<Agreement>();
  if (!agreements) co_return agreements.failure();
  keyed.clear();
  std::set<std::string> agreementsInScope;
  // Agreements are chosen through their contract alone, so the contract loop above has to be
  // complete first.
  for (const auto& a : agreements.value()) {
    if (!isIn(a.contractId, contractsInScope)) continue;
    keyed.push_back({a.agreementId, a.updatedAt});
    if (a.agreementId) agreementsInScope.insert(*a.agreementId);
  }
  counts_ += co_await compareWithRemote("Agreement", "lease_agreements", "agreement_id", std::move(keyed), &issues);

  auto payments = repository_->get<Payment>();
  if (!payments) co_return payments.failure();
  keyed.clear();
  // A payment is in scope through its agreement or through a granted property, so one without an
  // agreement is still checked.
  for (const auto& p : payments.value())
    if (isIn(p.agreementId, agreementsInScope) || isIn(p.propertyId, granted))
      keyed.push_back({p.paymentId, p.updatedAt});
  counts_ += co_await compareWithRemote("Payment", "lease_payments", "payment_id", std::move(keyed), &issues);

  auto grants = repository_->get<UserPropertyAccess>();
  if (!grants) co_return grants.failure();
  keyed.clear();
  for (const auto& g : grants.value())
    if (g.userId == userId || granted.count(g.propertyId)) keyed.push_back({g.id, g.updatedAt});
  counts_ += co_await compareWithRemote("UserPropertyAccess", "user_property_access", "id", std::move(keyed),
                                          &issues);

  std::string detected = "🔍 Detected " + std::to_string(issues.size()) + " unsynced changes across all entity types";
  if (counts_.unread > 0) detected += " (" + std::to_string(counts_.unread) + " records not compared)";
  appLog(detected, LogLevel::info);
  co_return issues;
}

// Makes two passes over the records: the first picks the keys to ask for, the second judges each
// record against the answers. Records without a key are left out of all counts. The others count
// as skipped, unread or compared.
QCoro::Task<CompareCounts> IntegrityCheck::compareWithRemote(std::string modelType, std::string table, std::string keyColumn,
                                                   std::vector<KeyedRecord> records,
                                                   std::vector<IntegrityIssue>* issues) {
  const QueueIndex* queue = index_ ? &*index_ : nullptr;
  // A queued upsert will bring the backend up to date by itself, so a difference is expected. When
  // a delete is queued as well, the record is compared all the same.
  auto sentAnyway = [&](const std::string& key) {
    const RecordKey k{table, key};
    return queue && queue->upserts.count(k) && !queue->deletes.count(k);
  };
  CompareCounts counts;
  std::vector<std::string> keys;
  for (const auto& r : records) {
    if (!r.key) continue;
    if (sentAnyway(*r.key)) ++counts.skipped;
    else keys.push_back(*r.key);
  }
  if (keys.empty()) co_return counts;

  std::unordered_set<std::string> present;
  std::unordered_map<std::string, DateTime> remoteTime;
  std::unordered_set<std::string> unread;
  for (std::size_t start = 0; start < keys.size(); start += kCompareChunk) {
    const std::size_t end = std::min(keys.size(), start + kCompareChunk);
    std::vector<std::string> chunk(keys.begin() + static_cast<std::ptrdiff_t>(start),
                                   keys.begin() + static_cast<std::ptrdiff_t>(end));
    auto rows = co_await remote_->selectIn(table, keyColumn + ",updated_at", keyColumn, chunk);
    // A failed chunk affects only its own keys. They go into unread, because treating them as
    // absent would report each one as missing from the backend.
    if (!rows || !rows.value().is_array()) {
      appLog("⚠️ Failed to fetch remote batch for " + table + ": " +
                 (rows ? std::string("answer is not a list") : rows.failure().text()),
             LogLevel::warning);
      unread.insert(chunk.begin(), chunk.end());
      continue;
    }
    for (const auto& row : rows.value()) {
      if (!row.is_object() || !row.contains(keyColumn) || !row[keyColumn].is_string()) continue;
      const std::string key = row[keyColumn].get<std::string>();
      present.insert(key);
      // A row whose time is missing or cannot be parsed still counts as present, but has no entry
      // in remoteTime.
      if (row.contains("updated_at") && row["updated_at"].is_string())
        if (auto t = DateTime::parse(row["updated_at"].get<std::string>())) remoteTime.insert_or_assign(key, *t);
    }
  }

  counts.unread = static_cast<int>(unread.size());
  for (const auto& r : records) {
    if (!r.key || unread.count(*r.key) || sentAnyway(*r.key)) continue;
    ++counts.compared;
    if (!present.count(*r.key)) {
      issues->push_back({modelType, *r.key, IntegrityIssueType::missingFromRemote,
                         modelType + " exists locally but not on server"});
      continue;
    }
    // Without a local time there is nothing to weigh against the backend, so the record counts as
    // compared and raises no issue.
    if (!r.updatedAt) continue;
    // Instants, not wall-clock fields: a local time without a zone is compared as the moment it names.
    auto it = remoteTime.find(*r.key);
    // A local time of 10:00:05 against 10:00:00 on the backend is an issue; equal times or a newer
    // backend row are not. A backend row without a usable time counts as older.
    if (it == remoteTime.end() || r.updatedAt->isAfter(it->second))
      issues->push_back({modelType, *r.key, IntegrityIssueType::queueMismatch, "Local changes newer than remote"});
  }
  co_return counts;
}

// Looks at all local properties, whoever owns them. The ids are collected before any parent is
// tested, so a child listed ahead of its parent is not taken for an orphan.
Result<std::vector<IntegrityIssue>> IntegrityCheck::findOrphanedProperties() {
  auto properties = repository_->get<Property>();
  if (!properties) return properties.failure();
  std::unordered_set<std::string> ids;
  for (const auto& p : properties.value())
    if (p.propertyId) ids.insert(*p.propertyId);
  std::vector<IntegrityIssue> issues;
  for (const auto& p : properties.value()) {
    // No parent id, or an empty one, marks a property that stands on its own.
    if (!p.parentId || p.parentId->empty() || ids.count(*p.parentId)) continue;
    issues.push_back({"Property", p.propertyId.value_or("unknown"), IntegrityIssueType::orphanedChild,
                      "References non-existent parent: " + *p.parentId});
  }
  return issues;
}

}  // namespace tenvora
