#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/schema/LocalStoreCheck.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Why the local store cannot be opened as it is, found before anything opens it.
struct LocalStoreProblem {
  enum class Where { productFolder, database, queue };
  Where where = Where::database;
  QString path;  // the folder, or the file
  StoreFileProblem problem = StoreFileProblem::none;  // none for the folder
  std::string detail;
  // Writes not yet sent that go aside with the file: the damaged queue's own, or those of the queue that must
  // stay with a database set aside (they are rebuilt from its records, so they cannot go on without it).
  std::optional<std::int64_t> unsentWrites;
  QString queuePath;  // a database problem: the queue set aside with it when it holds writes
};

// The product folder (made ready and private on the way), then tenvora.db, then the queue: the first problem.
std::optional<LocalStoreProblem> findLocalStoreProblem();

// Renames the file or folder, its "-wal" and "-shm" (and the queue that goes with it) to names holding `now`,
// beside the originals; nothing is ever deleted. Gives the new paths. The next start builds a fresh store.
Result<std::vector<QString>> moveStoreAside(const LocalStoreProblem& problem, const DateTime& now);

}  // namespace tenvora
