/*
 * Sorts queued writes into batches keyed by backend table and operation, and looks up one such
 * batch by its key.
 */
#include "core/data/queue/PendingJob.h"

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/QueueUrls.h"

namespace tenvora {

std::optional<std::string> jobKeyValue(const PendingJob& job, const std::string& keyColumn) {
  return eqFilterValue(job.request.url, keyColumn);
}

JobGroups groupJobsByTableAndOperation(const std::vector<PendingJob>& jobs) {
  JobGroups groups;
  for (const auto& job : jobs) {
    const auto* table = backendTableByModel(job.modelType);
    if (!table) continue;
    // POST and PATCH share one group, so a POST and then a PATCH of table T both land in
    // "T-UPSERT", in list order.
    const std::string operation = (job.method == "POST" || job.method == "PATCH") ? "UPSERT" : job.method;
    const std::string key = std::string(table->table) + "-" + operation;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) it = groups.insert(groups.end(), {key, {}});
    it->second.push_back(job);
  }
  return groups;
}

// The pointer leads into `groups` itself, so it must not outlive or survive a change of that
// vector; null means no such group.
const std::vector<PendingJob>* findGroup(const JobGroups& groups, const std::string& key) {
  for (const auto& [k, jobs] : groups)
    if (k == key) return &jobs;
  return nullptr;
}

}  // namespace tenvora
