#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tenvora {

// What became of one entity's queued jobs in a run, when it was not simply sent.
enum class JobFate {
  sent,        // sent; the jobs left the queue
  gone,        // record missing locally (or already deleted on the backend); the jobs left the queue
  dropped,     // the backend refused the row for good (constraint, bad request); the jobs left the queue
  deferred,    // a parent or related record is not ready, or the local read failed; kept
  refused,     // the backend refused the signed-in account (permission); kept
  failed,      // the request failed for a passing reason; kept for the next run
  incomplete,  // sent, but a file did not upload; kept so the next run uploads it
  invalid,     // the queued id is not a UUID; kept, never used
};

struct JobNote {
  std::string table;
  std::string entityId;
  std::vector<std::int64_t> rowIds;
  JobFate fate = JobFate::sent;
  std::string reason;
};

// The account of one run's sending: what was sent and what was not, with the reason; also the entities held
// back in the run, so records that depend on them wait too instead of failing on a missing parent.
class SyncReport {
 public:
  void note(JobNote note);
  const std::vector<JobNote>& notes() const { return notes_; }
  // Entities of `table` that did not reach the backend in this run.
  bool heldBack(const std::string& table, const std::string& id) const;
  // Jobs counted per fate.
  int count(JobFate fate) const;
  // Jobs still queued because of this run's outcomes (deferred, refused, failed, incomplete, invalid).
  int keptJobs() const;
  void clear() { *this = SyncReport{}; }

 private:
  std::vector<JobNote> notes_;
  std::map<std::string, std::set<std::string>> heldBack_;
  std::map<JobFate, int> counts_;
};

const char* jobFateName(JobFate fate);

}  // namespace tenvora
