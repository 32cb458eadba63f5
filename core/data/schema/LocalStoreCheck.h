#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tenvora {

// What keeps a local database file from being used as it is.
enum class StoreFileProblem {
  none,
  cannotOpen,     // no permission, or the file cannot be read
  isDirectory,    // a folder where the file belongs
  notADatabase,   // the bytes are not an SQLite database
  damaged,        // the integrity check fails, or the file is cut short
  missingSchema,  // the version table, a table or a column of the recorded version is missing
  newerSchema,    // written by a newer build: never migrated, never opened for writing
};

struct StoreFileCheck {
  StoreFileProblem problem = StoreFileProblem::none;
  std::string detail;                        // SQLite's message, the missing table, the version found
  std::optional<std::int64_t> unsentWrites;  // queued writes still countable in the file (queue only)
  explicit operator bool() const { return problem != StoreFileProblem::none; }
};

// "damaged", "newerSchema": for log lines.
const char* problemName(StoreFileProblem problem);

// The checks read only: they open the file read-only and change nothing on disk. A missing or empty file is
// fine (a fresh store). A file that is busy or cannot be checked for another passing reason counts as fine
// too; opening it normally then reports what is wrong.
StoreFileCheck checkLocalDatabaseFile(const std::string& path);
StoreFileCheck checkQueueFile(const std::string& path);

// The newest version MigrationVersions records, read only; none when the file or the table cannot be read.
std::optional<std::int64_t> recordedSchemaVersion(const std::string& path);

// The queued writes in a queue file, read only; none when the file or its table cannot be read.
std::optional<std::int64_t> countQueuedWrites(const std::string& path);

}  // namespace tenvora
