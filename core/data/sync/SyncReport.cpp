/*
 * Keeps the tally of a run: `note` files each outcome under its fate, the held-back index and the
 * note list, and the other methods read those back.
 */
#include "core/data/sync/SyncReport.h"

namespace tenvora {

namespace {
bool keepsJobs(JobFate fate) {
  return fate == JobFate::deferred || fate == JobFate::refused || fate == JobFate::failed ||
         fate == JobFate::incomplete || fate == JobFate::invalid;
}
}  // namespace

void SyncReport::note(JobNote note) {
  // Counts are queue rows, not entities: one note with three row ids adds 3.
  counts_[note.fate] += static_cast<int>(note.rowIds.size());
  // An incomplete entity's row did reach the backend, so records that depend on it need not wait.
  if (keepsJobs(note.fate) && note.fate != JobFate::incomplete) heldBack_[note.table].insert(note.entityId);
  // Sent jobs leave only a count. The move comes last because the lines above still read `note`.
  if (note.fate != JobFate::sent) notes_.push_back(std::move(note));
}

bool SyncReport::heldBack(const std::string& table, const std::string& id) const {
  auto it = heldBack_.find(table);
  return it != heldBack_.end() && it->second.count(id) > 0;
}

int SyncReport::count(JobFate fate) const {
  auto it = counts_.find(fate);
  return it == counts_.end() ? 0 : it->second;
}

int SyncReport::keptJobs() const {
  int n = 0;
  for (const auto& [fate, c] : counts_)
    if (keepsJobs(fate)) n += c;
  return n;
}

const char* jobFateName(JobFate fate) {
  switch (fate) {
    case JobFate::sent: return "sent";
    case JobFate::gone: return "gone";
    case JobFate::dropped: return "dropped";
    case JobFate::deferred: return "deferred";
    case JobFate::refused: return "refused";
    case JobFate::failed: return "failed";
    case JobFate::incomplete: return "incomplete";
    case JobFate::invalid: return "invalid";
  }
  return "unknown";
}

}  // namespace tenvora
