/*
 * Moves a user's unsent requests from the queue to a file and later brings back those that still
 * apply. quarantineQueue writes the file first and deletes the queue rows afterwards.
 * restoreQuarantinedQueue works the other way: it reads and decodes the file, refuses it whole if
 * one row breaks a rule, asks validateQuarantinedRequests which rows are still needed, inserts
 * these and then removes the file. A failure before that removal leaves the file in place for
 * another attempt.
 */
#include "core/data/quarantine/QueueQuarantine.h"

#include <QFile>

#include <algorithm>
#include <map>

#include "core/data/quarantine/QuarantineFile.h"
#include "core/data/quarantine/QuarantineRules.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
bool isUpsert(const std::string& method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

void fatalQuarantine(const std::string& userId, const std::string& error) {
  appLog("FATAL: Could not write quarantine file for user " + userId +
             ". Aborting queue clear to prevent data loss. Error: " + error,
         LogLevel::error);
}
}  // namespace

void QueueQuarantine::quarantineQueue(const std::string& userId) {
  auto path = quarantine_file::pathFor(d_.productFolder, userId);
  if (!path) {
    fatalQuarantine(userId, "the user id is not a UUID");
    return;
  }
  std::vector<QueueRow> rows;
  // Rows without an owner are taken as this user's; rows of other users stay in the queue.
  for (auto& r : d_.queue->queueRows())
    if (!r.userId || *r.userId == userId) rows.push_back(std::move(r));
  if (!rows.empty()) {
    // An earlier file of this user (a restore that could not be checked yet) is kept, not overwritten.
    std::vector<QueueRow> all;
    if (QFile::exists(*path)) {
      auto text = quarantine_file::read(d_.productFolder, *path);
      if (!text) return fatalQuarantine(userId, "the earlier file cannot be read: " + text.failure().message);
      auto earlier = quarantine_file::decode(text.value());
      if (!earlier) return fatalQuarantine(userId, "the earlier file is damaged: " + earlier.failure().message);
      // Earlier rows come first: two in the old file and three in the queue give a file of five,
      // and the three are then deleted from the queue.
      all = std::move(earlier.value());
    }
    for (auto row : rows) {
      row.userId = userId;
      // A lock held now is not carried into the file, so a restored row comes back unlocked.
      row.locked = 0;
      all.push_back(std::move(row));
    }
    // The deletion waits for a successful write: a stop between the two leaves the requests in
    // both places instead of in neither.
    if (auto written = quarantine_file::write(*path, quarantine_file::encode(all)); !written)
      return fatalQuarantine(userId, written.failure().message);
    appLog("✅ Successfully quarantined " + std::to_string(rows.size()) + " pending requests for user " + userId + ".",
           LogLevel::info);
    std::vector<std::int64_t> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    d_.queue->deleteQueueRows(ids);
  }
  appLog("Offline queue cleared for the next user.", LogLevel::info);
}

// Deletes the rows of every user without saving them first, unlike quarantineQueue.
void QueueQuarantine::clearQueue() {
  for (const auto& row : d_.queue->queueRows()) d_.queue->deleteQueueRow(row.id);
}

// userId is taken by value because the coroutine still uses it after the wait, when a caller's
// string might be gone.
QCoro::Task<> QueueQuarantine::restoreQuarantinedQueue(std::string userId) {
  try {
    auto path = quarantine_file::pathFor(d_.productFolder, userId);
    if (!path) {
      appLog("ERROR: Failed to restore quarantined queue: refused, the user id \"" + userId + "\" is not a UUID",
             LogLevel::error);
      co_return;
    }
    if (!QFile::exists(*path)) co_return;
    appLog("Found quarantined queue for user " + userId + ". Validating...", LogLevel::warning);
    auto text = quarantine_file::read(d_.productFolder, *path);
    if (!text) {
      appLog("ERROR: Failed to restore quarantined queue: " + text.failure().message, LogLevel::error);
      co_return;
    }
    auto rows = quarantine_file::decode(text.value());
    if (!rows) {
      appLog("ERROR: Failed to restore quarantined queue: " + rows.failure().message, LogLevel::error);
      co_return;
    }
    if (rows.value().empty()) {
      QFile::remove(*path);
      co_return;
    }
    // All rows are checked before one is queued, so a single refused row keeps the whole file out.
    for (size_t i = 0; i < rows.value().size(); ++i) {
      if (auto reason = quarantineRowRefusal(rows.value()[i], d_.backendUrl, userId)) {
        appLog("ERROR: Failed to restore quarantined queue: refused the file of user " + userId + ", row " +
                   std::to_string(i + 1) + ": " + *reason,
               LogLevel::error);
        co_return;
      }
    }
    // Counted before the list is moved away; with 5 rows and 3 kept, the log reports 2 as stale.
    const size_t total = rows.value().size();
    auto kept = co_await validateQuarantinedRequests(std::move(rows.value()));
    if (!kept) {
      appLog("⚠️ Quarantined queue of user " + userId + " kept for a later sign-in: " + kept.failure().message,
             LogLevel::warning);
      co_return;
    }
    // Empty means that the rows were checked and dropped, which a failed check does not mean, so
    // here the file can go.
    if (kept.value().empty()) {
      appLog("All quarantined requests were stale, discarding", LogLevel::warning);
      QFile::remove(*path);
      co_return;
    }
    {
      auto& db = d_.queue->database();
      auto tx = db.transaction();
      for (auto row : kept.value()) {
        // Owner and headers are set before findIdentical, so the row is compared in the form an
        // earlier run would have inserted.
        row.userId = userId;
        row.headers = "{}";  // stored headers are never taken back
        // A restore cut short after its commit finds its rows queued already: take each one once.
        if (!d_.queue->findIdentical(row)) d_.queue->insertRow(row);
      }
      tx.commit();
    }
    QFile::remove(*path);
    appLog("✅ Restored " + std::to_string(kept.value().size()) + " valid requests (discarded " +
               std::to_string(total - kept.value().size()) + " stale)",
           LogLevel::warning);
  } catch (const std::exception& e) {
    appLog(std::string("ERROR: Failed to restore quarantined queue: ") + e.what(), LogLevel::error);
  }
}

// Keeps an upsert when its record exists locally and a DELETE when the backend still has the
// record. A failed existence answer fails the whole check, so the caller does not take unchecked
// rows for stale.
QCoro::Task<Result<std::vector<QueueRow>>> QueueQuarantine::validateQuarantinedRequests(std::vector<QueueRow> rows) {
  ClientModeWindow window(*d_.client, ClientMode::remoteRead);
  // Tables in the order of their first row, rows in file order.
  std::vector<std::pair<std::string, std::vector<QueueRow>>> byTable;
  // Grouping allows one backend question per table. It also orders the result by table: rows A1,
  // B1, A2 come out as A1, A2, B1 if all are kept.
  for (auto& row : rows) {
    auto table = tableFromRestUrl(row.url);
    if (!table) continue;
    auto it = std::find_if(byTable.begin(), byTable.end(), [&](const auto& g) { return g.first == *table; });
    if (it == byTable.end()) it = byTable.insert(byTable.end(), {*table, {}});
    it->second.push_back(std::move(row));
  }
  std::vector<QueueRow> kept;
  for (auto& [table, tableRows] : byTable) {
    const std::string keyColumn = primaryKeyColumnFor(table);
    std::vector<std::string> deleteIds;
    for (const auto& row : tableRows) {
      auto id = eqFilterValue(row.url, keyColumn);
      if (row.requestMethod == "DELETE" && id && !id->empty()) deleteIds.push_back(*id);
    }
    std::set<std::string> onBackend;
    if (!deleteIds.empty()) {
      auto answer = co_await d_.existsRemotely(table, keyColumn, deleteIds);
      if (!answer) {
        appLog("⚠️ Failed to check existence for " + table + ": " + answer.failure().message, LogLevel::warning);
        co_return Failure::network("no existence answer for " + table + ": " + answer.failure().message);
      }
      onBackend = std::move(answer.value());
    }
    for (auto& row : tableRows) {
      auto id = eqFilterValue(row.url, keyColumn);
      if (!id || id->empty()) {
        appLog("⚠️ Could not extract ID from quarantined request: " + row.url, LogLevel::warning);
        continue;
      }
      bool keep = false;
      if (isUpsert(row.requestMethod)) {
        auto local = d_.existsLocally(table, *id);
        if (!local) {
          appLog("⚠️ Failed to check existence for " + table + ": " + local.failure().message, LogLevel::warning);
          co_return Failure::cache("no local existence answer for " + table + ": " + local.failure().message);
        }
        keep = local.value();
      } else if (row.requestMethod == "DELETE") {
        // With DELETE rows for 7 and 9 and only 7 found on the backend, 7 is kept and 9 dropped,
        // as there is nothing left to delete.
        keep = onBackend.contains(*id);
      }
      if (keep) kept.push_back(std::move(row));
      else appLog("🗑️ Discarding stale quarantined request: " + row.requestMethod + " " + table + "/" + *id, LogLevel::debug);
    }
  }
  co_return kept;
}

}  // namespace tenvora
