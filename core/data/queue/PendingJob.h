#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/backend/http/HttpClient.h"

namespace tenvora {

// One queued write as the sync engine sees it.
struct PendingJob {
  std::int64_t rowId = 0;
  HttpRequest request;     // method, url, headers, body as queued
  std::string modelType;   // "Property" .. "Payment", or "Unknown"
  std::string entityId;    // from the URL's key filter, "unknown" without one
  std::string method;      // as stored in request_method
};

// The value of the job's key filter for `keyColumn`.
std::optional<std::string> jobKeyValue(const PendingJob& job, const std::string& keyColumn);

// Jobs grouped under "<table>-UPSERT" (POST, PATCH) or "<table>-<method>"; keys in order of first use,
// jobs in list order; jobs of an unknown model type are dropped.
using JobGroups = std::vector<std::pair<std::string, std::vector<PendingJob>>>;
JobGroups groupJobsByTableAndOperation(const std::vector<PendingJob>& jobs);
const std::vector<PendingJob>* findGroup(const JobGroups& groups, const std::string& key);

}  // namespace tenvora
