// Migrating a database at the oldest schema that holds contracts and properties (60,000 rows) to the newest schema,
// against a plain copy of the same rows into tables of the same definition, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"

namespace fs = std::filesystem;
using namespace tenvora;

namespace {

constexpr int kRowsPerTable = 30000;  // Contract and Property
// Counts the leading entries of schemaMigrations() that the template receives. The migration
// benchmark subtracts the same number to check its result, so with N entries in the list exactly N
// - 3 must run there.
constexpr size_t kOldestWithBothTables = 3;
const sqlite::OpenOptions kOptions{.wal = true, .synchronousFull = true, .foreignKeys = true};

// The static is initialised on the first call, so later calls return the same folder. mkdtemp
// writes the generated name over the XXXXXX in place, which is why the path is built from pattern
// after the call.
fs::path workFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_migration_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

fs::path templatePath() { return workFolder() / "oldest.db"; }
fs::path runPath() { return workFolder() / "run.db"; }

// Fills the file that the iterations start from. freshCopyOfTemplate copies the main database file
// without its -wal, so this connection has to be gone by then: SQLite folds the log into the main
// file when the last connection closes.
void buildTemplate() {
  auto db = sqlite::Database::open(templatePath().string(), kOptions);
  const auto& all = schemaMigrations();
  if (!applyMigrations(*db, {all.begin(), all.begin() + kOldestWithBothTables})) std::abort();
  // One transaction holds all 60,000 inserts. With full synchronous mode, committing row by row
  // would sync to disk for each one.
  auto tx = db->transaction();
  for (int i = 0; i < kRowsPerTable; ++i) {
    const std::string n = std::to_string(i);
    std::string parent = "p";  // every tenth node is a parent of the nine after it
    // For i = 37 this gives 37 - 7 = 30, so the parent is p30. For i = 30 the remainder is 0 and
    // NULL is bound below, making p30 a root that is inserted before its children.
    parent += std::to_string(i - i % 10);
    db->execute("INSERT INTO Property (property_id, parent_id, user_id, property_name, property_area, "
                "property_address, property_type, property_status, property_condition, issues, "
                "property_picture_urls) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {"p" + n, i % 10 ? sqlite::Value(parent) : sqlite::Value(sqlite::Null{}),
                 std::string("u1"), "Room " + n, 20.0 + i % 7, std::string("Bole Road"), std::int64_t{i % 4},
                 std::int64_t{0}, std::int64_t{1}, std::string("[]"), std::string(R"(["/tmp/a.jpg"])")});
    db->execute("INSERT INTO Contract (contract_id, user_id, tenant_id, property_id, property_type, "
                "contract_start_date, contract_duration, contract_ended_on) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {"c" + n, std::string("u1"), "t" + n, "p" + n, std::int64_t{3},
                 std::string("2025-06-01T00:00:00.000"), std::int64_t{12}, sqlite::Value(sqlite::Null{})});
  }
  tx.commit();
}

std::unique_ptr<sqlite::Database> freshCopyOfTemplate() {
  // A -wal or -shm left by the previous iteration belongs to another database state and must not
  // sit beside the new copy. The empty suffix removes the main file, since copy_file fails on an
  // existing target.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(runPath().string() + suffix);
  fs::copy_file(templatePath(), runPath());
  return sqlite::Database::open(runPath().string(), kOptions);
}

// Copying and opening happen before the clock starts, and db is destroyed after the time is
// recorded, so neither setup nor closing counts. The reported time comes from SetIterationTime,
// which is why the registrations need UseManualTime.
template <class Fn>
void timed(benchmark::State& state, Fn&& work) {
  for (auto _ : state) {
    auto db = freshCopyOfTemplate();
    const auto start = std::chrono::steady_clock::now();
    work(*db);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["rows"] = 2 * kRowsPerTable;
}

void BM_MigrateOldestToNewest(benchmark::State& state) {
  timed(state, [](sqlite::Database& db) {
    auto applied = applyMigrations(db, schemaMigrations());
    // Aborts if a step failed or the template did not start at the expected schema, as the time
    // would then measure different work.
    if (!applied || applied.value().size() != schemaMigrations().size() - kOldestWithBothTables) std::abort();
  });
}

// The bare operation beneath a rebuild: every row into a new table of the same definition, once per table.
void BM_PlainCopy(benchmark::State& state) {
  timed(state, [](sqlite::Database& db) {
    auto tx = db.transaction();
    for (const std::string table : {"Property", "Contract"}) {
      std::string sql = *db.queryOne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table})
                             ->text("sql");
      const std::string quotedName = "`" + table + "`";
      // Replaces the first occurrence of the name, the one in the CREATE TABLE head. The stored
      // text must quote it in backticks: otherwise find returns npos and replace throws.
      sql.replace(sql.find(quotedName), quotedName.size(), "`copy_" + table + "`");
      db.exec(sql);
      // SELECT * matches columns by position, which holds because the new table was created from
      // the source's own definition.
      db.exec("INSERT INTO `copy_" + table + "` SELECT * FROM " + quotedName);
    }
    tx.commit();
  });
}

BENCHMARK(BM_MigrateOldestToNewest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregate rows such as means are skipped. Both benchmarks report in milliseconds, so their
    // times can be divided directly.
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  buildTemplate();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(workFolder());
  double migrate = 0, copy = 0;
  for (const auto& [name, time] : reporter.seconds) {
    // The library appends settings such as the iteration count to the name, so the match is on the
    // prefix.
    if (name.find("BM_MigrateOldestToNewest") == 0) migrate = time;
    if (name.find("BM_PlainCopy") == 0) copy = time;
  }
  char summary[64];
  // A benchmark filtered out on the command line leaves its time at 0. A missing copy time prints
  // 0.00 instead of dividing by zero; 80 ms against 40 ms prints 2.00.
  std::snprintf(summary, sizeof summary, "ratio_vs_copy=%.2f", copy > 0 ? migrate / copy : 0.0);
  std::cout << summary << std::endl;
  return 0;
}
