// The local write path (record upsert + its queued request, one transaction over both databases) against a
// bare SQLite insert of the same row with the same durability (WAL, synchronous=FULL), at several queue sizes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/data/models/ModelDictionary.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sqlite/Sqlite.h"

using namespace tenvora;

namespace {
constexpr const char* kBackend = "http://127.0.0.1:54321";
constexpr const char* kUser = "0b5c9a2e-1f3d-4c6b-9a8e-7d2f1c3b4a5e";

// Every request fails at once as a network error, so the benchmark measures the local work and
// never a server's answer.
class NoNetwork final : public HttpClient {
 public:
  QCoro::Task<HttpResponse> send(HttpRequest) override {
    co_return HttpResponse::failure(HttpErrorKind::network, "offline");
  }
};

// Only the id and the amount vary, so rows have nearly the same size in both benchmarks and at
// every queue length.
Payment paymentOf(const std::string& id, double amount) {
  Payment p;
  p.paymentId = id;
  p.agreementId = "agr-1";
  p.actualPayedDate = DateTime::utc(2026, 1, 15, 9, 0);
  p.paidAmount = amount;
  p.paidForCycle = 1;
  p.userId = kUser;
  p.propertyId = "prop-1";
  p.updatedAt = DateTime::utc(2026, 1, 15, 9, 0);
  p.createdBy = kUser;
  return p;
}

// Waits for the coroutine to end, so that an iteration covers the complete write and not just its
// start.
template <class T>
T finish(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
  QCoro::waitFor(wrapper());
  return std::move(*out);
}

// Only the body of the loop over state is timed; creating the repository and filling the queue
// happen before it. The argument is the number of requests already waiting when timing starts.
void BM_LocalWrite(benchmark::State& state) {
  const int queued = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  DataRepositoryConfig config;
  config.backendUrl = kBackend;
  config.anonKey = "anon";
  config.httpClient = std::make_shared<NoNetwork>();
  config.currentUserId = [] { return std::optional<std::string>(kUser); };
  config.folder = dir.path();
  auto repo = DataRepository::create(config).value();
  if (!repo->initialize()) state.SkipWithError("initialize failed");
  {
    const auto& adapter = localModelDictionary().adapter<Payment>();
    // The fill rows and their queued requests share one transaction, which keeps the setup of
    // 50,000 entries short.
    auto tx = repo->database().transaction();
    for (int i = 0; i < queued; ++i) {
      // The fill- prefix keeps these ids apart from the pay- ids of the timed loop, so each timed
      // write adds a new row and never replaces one.
      const auto p = paymentOf("fill-" + std::to_string(i), i);
      LocalCells cells;
      for (auto& c : adapter.toLocal(p)) cells.emplace_back(c.column, c.value);
      local_store::write(repo->database(), "Payment", cells, std::nullopt);
      HttpRequest r;
      r.method = "POST";
      // The address carries the payment's id, so each queued request concerns a different row.
      r.url = std::string(kBackend) + "/rest/v1/lease_payments?payment_id=eq." + *p.paymentId;
      r.body = adapter.toRemote(p).dump();
      repo->queue().record(r, std::string(kUser));
    }
    tx.commit();
  }
  long n = 0;
  for (auto _ : state) {
    auto stored = finish(repo->upsert(paymentOf("pay-" + std::to_string(n++), 10.0)));
    if (!stored) state.SkipWithError(stored.failure().message.c_str());
  }
}

// The same local row inserted by itself into the same migrated table, same durability, autocommit.
void BM_BareInsert(benchmark::State& state) {
  // The table is filled with as many rows as the other benchmark has queued, so both insert into
  // tables of equal size.
  const int rows = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  auto db = sqlite::Database::open((dir.path() + "/bare.db").toStdString());  // WAL + synchronous=FULL
  if (!applyMigrations(*db, schemaMigrations())) state.SkipWithError("migrations failed");
  const auto& adapter = localModelDictionary().adapter<Payment>();
  auto insert = [&](const Payment& p) {
    std::string columns, marks;
    std::vector<sqlite::Value> values;
    for (auto& c : adapter.toLocal(p)) {
      // The first cell is recognised by values still being empty, so it must be pushed after both
      // texts are extended. Two cells a and b give "a", "b" and ?, ?.
      columns += (values.empty() ? "\"" : ", \"") + c.column + "\"";
      marks += values.empty() ? "?" : ", ?";
      values.push_back(c.value);
    }
    db->execute("INSERT INTO Payment (" + columns + ") VALUES (" + marks + ")", values);
  };
  {
    // Only the fill is grouped. The timed inserts run after this transaction has ended, so each
    // one commits, and pays for its durability, by itself.
    auto tx = db->transaction();
    for (int i = 0; i < rows; ++i) insert(paymentOf("fill-" + std::to_string(i), i));
    tx.commit();
  }
  long n = 0;
  for (auto _ : state) insert(paymentOf("pay-" + std::to_string(n++), 10.0));
}

// Keeps each run's time per iteration for the summary line.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // The base class is called first so that the usual console table still appears.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  // Keyed by the full run name, which main must spell exactly to find a time.
  std::map<std::string, double> times;
};
}  // namespace

// The argument, the fixed iteration count and the real-time setting all become part of the run's
// name, so changing one means changing the names looked up in main. The fixed count also limits
// growth: a run that starts empty ends with 400 rows.
BENCHMARK(BM_BareInsert)->Arg(0)->Arg(10000)->Arg(50000)->Iterations(400)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalWrite)->Arg(0)->Arg(10000)->Arg(50000)->Iterations(400)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A run that failed or was filtered out has no entry and reads as 0, and ratio then gives 0
  // instead of dividing by it.
  auto t = [&](const std::string& name) { return reporter.times.count(name) ? reporter.times[name] : 0.0; };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  // Both benchmarks are registered in microseconds, so their times can be divided directly.
  const double w0 = t("BM_LocalWrite/0/iterations:400/real_time");
  const double w50 = t("BM_LocalWrite/50000/iterations:400/real_time");
  const double i0 = t("BM_BareInsert/0/iterations:400/real_time");
  const double i50 = t("BM_BareInsert/50000/iterations:400/real_time");
  std::printf("ratio_vs_insert_q0=%.2f ratio_vs_insert_q50000=%.2f ratio_q50000_vs_q0=%.2f\n", ratio(w0, i0),
              ratio(w50, i50), ratio(w50, w0));
  return 0;
}
