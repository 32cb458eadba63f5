/*
 * Carries out queued deletes against the backend and decides for each job whether it may leave the
 * queue. Jobs are folded into one item per record, sent in batches whose size follows success and
 * failure, and then checked against the rows the backend says it deleted. Jobs leave the queue
 * only for records confirmed deleted or absent, and file removal follows that step. Everything
 * else stays queued, and its fate goes into the shared report.
 */
#include <unordered_map>

#include "core/data/queue/BackendTables.h"
#include "core/data/sync/InListChunks.h"
#include "core/data/sync/SyncEngine.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"

namespace tenvora {

namespace {

std::string idList(const std::vector<std::string>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + ids[i];
  return out + "]";
}

// A row without a string key gives an empty string instead of throwing, so one odd row cannot end
// the whole run.
std::string keyOf(const Json& row, const std::string& keyColumn) {
  auto it = row.find(keyColumn);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

QCoro::Task<> SyncEngine::cleanupFilesForDeletedEntities(std::string table, std::vector<PendingJob> jobs) {
  co_await files_.cleanupFilesForDeletedEntities(std::move(table), std::move(jobs));
}

QCoro::Task<> SyncEngine::removeFilesOfDeletedRecords() { co_await files_.removeDueFilesOfDeleted(); }

// Several jobs may delete the same record, so they are merged into one item that carries all their
// row ids. Jobs in rows 7 and 9 for one id become a single id to send, and both rows leave the
// queue together. Items keep the order in which their ids first appear, which matters to callers
// that pass an ordered list.
std::deque<SyncEngine::DeleteItem> SyncEngine::deleteItems(const std::string& table,
                                                           const std::vector<PendingJob>& jobs) {
  const std::string keyColumn = primaryKeyColumnFor(table);
  std::deque<DeleteItem> items;
  // Maps an id to its index in `items`. The indexes stay valid because items are only appended
  // here.
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& job : jobs) {
    const auto id = jobKeyValue(job, keyColumn);
    if (!id) continue;  // no key filter: neither sent nor removed
    if (!isRecordKey(table, *id)) {
      appLog("⚠️ Queued " + table + " delete with an invalid id kept aside: " + *id, LogLevel::warning);
      report_.note({table, *id, {job.rowId}, JobFate::invalid, "id is not a record key"});
      continue;
    }
    auto [it, inserted] = at.emplace(*id, items.size());
    if (inserted) items.push_back({*id, {}});
    items[it->second].rowIds.push_back(job.rowId);
  }
  return items;
}

// Each round takes a batch off the front of the list, sends it, confirms the result, settles the
// queue and puts back what should be retried. Failed deletes do not make the returned result a
// failure, as they are told through the report. Only a failure to settle the queue does, and it
// ends the run at once.
QCoro::Task<VoidResult> SyncEngine::sendAdaptiveDeletes(std::string table, std::deque<DeleteItem> list,
                                                        BatchLimits limits, bool hierarchical) {
  const std::string keyColumn = primaryKeyColumnFor(table);
  BatchSizer sizer(limits);
  int goneCount = 0;
  int undeleted = 0;
  // The loop ends after three passing failures in a row; what is left then is tried one by one (plain
  // tables, 1 to 4 left) or stays queued.
  bool singles = false;
  while (!list.empty()) {
    // With the plain delete limits, three failing batches in a row have sizes 30, 15 and 8, after
    // which the sizer is exhausted.
    if (sizer.exhausted()) {
      if (hierarchical || list.size() >= 5 || singles) break;
      singles = true;
      // The limit is one more than the items left. With 3 left it is 4, and since each failing
      // item is dropped from the list, the loop ends by running empty and not by exhaustion.
      limits.failuresToGiveUp = static_cast<int>(list.size()) + 1;
      sizer = BatchSizer({1, 1, 1, false, limits.failuresToGiveUp});
    }
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(sizer.size()), list.size());
    std::vector<DeleteItem> batch(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(take));
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(take));

    // Outcomes and failures are indexed like `batch`, so the batch must not be reordered until
    // they have been read.
    SplitState state{std::vector<Attempt>(batch.size(), Attempt::pending),
                     std::vector<std::optional<SyncFailure>>(batch.size()), false};
    std::set<std::string> returned;
    // Sends the half-open range [lo, hi) of the batch. The captures are references into this
    // round, and a coroutine reads them through its lambda object, so `send` stays a named local
    // until sendSplitting has finished.
    const RangeSender send = [this, &table, &keyColumn, &batch, &returned](
                                 std::size_t lo, std::size_t hi) -> QCoro::Task<std::optional<SyncFailure>> {
      std::vector<std::string> ids;
      for (std::size_t i = lo; i < hi; ++i) ids.push_back(batch[i].id);
      auto deleted = co_await remote_->remove(table, keyColumn, std::move(ids));
      if (!deleted) co_return deleted.failure();
      if (deleted.value().is_array())
        for (const auto& row : deleted.value()) returned.insert(keyOf(row, keyColumn));
      co_return std::nullopt;
    };
    const auto passing = co_await sendSplitting(send, state, 0, batch.size());

    // An id the delete did not answer with was not on the backend, or the account may not delete it: a read
    // tells the two apart, so a refused delete is reported instead of silently leaving the queue.
    std::vector<std::string> unanswered;
    for (std::size_t i = 0; i < batch.size(); ++i)
      if (state.outcome[i] == Attempt::sent && !returned.count(batch[i].id)) unanswered.push_back(batch[i].id);
    std::set<std::string> stillThere;
    bool checkFailed = false;
    for (auto& chunk : inListChunks(unanswered)) {
      auto rows = co_await remote_->selectIn(table, keyColumn, keyColumn, std::move(chunk));
      if (!rows) {
        // One failed read leaves every unanswered id of the batch unconfirmed, including those in
        // chunks already read. Keeping them queued costs another try, while dropping them could
        // lose a delete.
        checkFailed = true;
        break;
      }
      if (rows.value().is_array())
        for (const auto& row : rows.value()) stillThere.insert(keyOf(row, keyColumn));
    }

    std::vector<std::string> deletedIds;
    std::vector<std::string> goneIds;
    std::vector<std::int64_t> leaving;
    std::vector<DeleteItem> retry;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const DeleteItem& item = batch[i];
      Attempt attempt = state.outcome[i];
      // Sent without an error, yet absent from the rows returned. If the read did not find it
      // either, the switch below counts it as gone.
      const bool unanswer = attempt == Attempt::sent && !returned.count(item.id);
      if (unanswer && (checkFailed || stillThere.count(item.id))) {
        const std::string why = checkFailed ? "the delete could not be confirmed" : "the backend kept the row";
        appLog("🚫 Delete of " + table + "/" + item.id + " not carried out (" + why + "), kept queued",
               LogLevel::warning);
        report_.note({table, item.id, item.rowIds, checkFailed ? JobFate::failed : JobFate::refused, why});
        ++undeleted;
        continue;
      }
      // Sent items leave the queue, permanent failures stay queued but are not tried again in this
      // run, and the rest go back into the list.
      switch (attempt) {
        case Attempt::sent:
          leaving.insert(leaving.end(), item.rowIds.begin(), item.rowIds.end());
          report_.note({table, item.id, item.rowIds, unanswer ? JobFate::gone : JobFate::sent, {}});
          (unanswer ? goneIds : deletedIds).push_back(item.id);
          break;
        case Attempt::dropped:
        case Attempt::refused:
          appLog("❌ Delete of " + table + "/" + item.id + " refused by the backend, kept queued: " +
                     state.failure[i]->text(),
                 LogLevel::error);
          report_.note({table, item.id, item.rowIds, attempt == Attempt::refused ? JobFate::refused : JobFate::failed,
                        state.failure[i]->text()});
          ++undeleted;
          break;
        case Attempt::pending:
        case Attempt::retry: retry.push_back(item); break;
      }
    }
    // The records now off the backend: their jobs leave the queue and their noted files become due together.
    std::vector<std::string> offBackend = deletedIds;
    offBackend.insert(offBackend.end(), goneIds.begin(), goneIds.end());
    // The queue is settled before any file is removed. If settling fails, the method returns here
    // and the files stay untouched.
    if (!leaving.empty()) {
      if (auto settled = store_->settleDeletes(leaving, table, offBackend); !settled) co_return settled.failure();
    }
    // Pushing to the front in reverse restores the original order: for a retry of [a, b], b goes
    // in first and then a. A hierarchical list depends on this, since its order must survive a
    // retry.
    for (auto it = retry.rbegin(); it != retry.rend(); ++it) list.push_front(*it);
    if (!goneIds.empty()) {
      appLog("🗑️ Items already deleted or never existed, removing from queue: " + idList(goneIds), LogLevel::info);
      goneCount += static_cast<int>(goneIds.size());
    }
    if (!deletedIds.empty() || !goneIds.empty()) {
      const auto n = std::to_string(deletedIds.size() + goneIds.size());
      appLog(hierarchical ? "✅ Hierarchical delete batch of " + n + " succeeded"
                          : "✅ Delete batch of " + n + " items succeeded for " + table,
             LogLevel::info);
      // Records that were already gone are included, since their files may still be left over.
      co_await files_.removeFilesOfDeleted(table, offBackend);
      if (hierarchical) co_await pause_(kPropertyDeletePause);
    }
    // A passing failure counts once per batch, however many ranges the splitting tried.
    if (passing) {
      const bool end = sizer.failedPassing();
      const auto count = std::to_string(sizer.consecutiveFailures());
      // The single item was put back at the front by the retry step above. It is taken off again
      // so that the next one gets its turn, while its jobs remain in the queue for a later run.
      if (singles) {
        appLog("❌ Individual delete failed for " + batch.front().id + ": " + passing->text(), LogLevel::error);
        report_.note({table, batch.front().id, batch.front().rowIds, JobFate::failed, passing->text()});
        list.pop_front();
        continue;
      }
      if (hierarchical)
        appLog("❌ Hierarchical delete batch failed (attempt " + count + "): " + passing->text(), LogLevel::warning);
      else
        appLog("❌ Delete batch failed for " + table + " (" + std::string(enumName(classifySyncError(*passing))) +
                   " error, attempt " + count + "): " + passing->text(),
               LogLevel::warning);
      if (end)
        appLog(hierarchical ? std::string("❌ Too many failures in hierarchical delete, aborting")
                            : "❌ Too many consecutive delete failures for " + table + ", aborting",
               LogLevel::error);
    } else if (!state.permanentSeen) {
      // Reached only when nothing failed for good, so a batch with a permanent failure neither
      // grows the size nor resets the count of failures.
      sizer.succeeded();
    }
  }
  // Items are left here only when the loop broke off early. Their jobs were never settled, so they
  // remain queued.
  for (const auto& item : list) {
    report_.note({table, item.id, item.rowIds, JobFate::failed, "three delete batches failed in a row"});
    ++undeleted;
  }
  if (goneCount > 0)
    appLog("🗑️ Cleaned up " + std::to_string(goneCount) + " delete operations of records already gone for " + table,
           LogLevel::info);
  if (hierarchical) {
    if (undeleted > 0)
      appLog("⚠️ " + std::to_string(undeleted) + " properties remain undeleted", LogLevel::warning);
    else
      appLog("✅ Hierarchical DELETE completed successfully", LogLevel::info);
  }
  co_return VoidResult{};
}

QCoro::Task<VoidResult> SyncEngine::deleteBatchAdaptive(std::string table, std::vector<PendingJob> jobs) {
  if (jobs.empty()) co_return VoidResult{};
  appLog("Executing adaptive DELETE batch for " + table + " with " + std::to_string(jobs.size()) + " items.",
         LogLevel::debug);
  // Properties branch off before deleteItems, as their batches must follow the parent and child
  // order.
  if (table == "properties") co_return co_await deletePropertiesHierarchically(std::move(jobs));
  auto items = deleteItems(table, jobs);
  // All jobs may have been set aside for a missing or invalid id, and then there is nothing to
  // send.
  if (items.empty()) co_return VoidResult{};
  co_return co_await sendAdaptiveDeletes(std::move(table), std::move(items), kDeleteBatchLimits, false);
}

}  // namespace tenvora
