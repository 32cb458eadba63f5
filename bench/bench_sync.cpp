// A full sync of a queue of 1,000, 10,000 and 60,000 jobs over the seven tables (properties four levels deep)
// against the stand-in on loopback, next to the bare operation beneath it: the same rows sent as upserts of 50
// straight through the backend client.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/rest/RestRequests.h"
#include "core/data/models/BackendRowForms.h"
#include "core/data/models/ModelDictionary.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "core/foundation/Uuid.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using Clock_ = std::chrono::steady_clock;

namespace {

template <class T>
T finish(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
  QCoro::waitFor(wrapper());
  return std::move(*out);
}

// Counts the sync's backend calls and keeps the longest.
class MeasuringRemote final : public SyncRemote {
 public:
  explicit MeasuringRemote(std::shared_ptr<SyncRemote> inner) : inner_(std::move(inner)) {}
  // Must be handed a temporary: Task then deduces to the plain task type, which is also the return
  // type. The parameter is a reference, and the temporary survives because the caller awaits
  // within the same full expression.
  template <class Task>
  auto timed(const char* op, Task&& task) -> Task {
    ++requests;
    ++byOp[op];
    // QCoro tasks start eagerly, so the inner call has already run up to its first suspension
    // before this clock starts. What is measured is the wait from there to the result. The start
    // time is local to the call, so overlapping requests do not disturb one another.
    const auto start = Clock_::now();
    auto r = co_await std::move(task);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock_::now() - start).count());
    co_return r;
  }
  QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) override {
    co_return co_await timed("upsert", inner_->upsert(std::move(table), std::move(rows), std::move(onConflict)));
  }
  QCoro::Task<RemoteResult<Json>> remove(std::string t, std::string k, std::vector<std::string> ids) override {
    co_return co_await timed("delete", inner_->remove(std::move(t), std::move(k), std::move(ids)));
  }
  QCoro::Task<RemoteResult<Json>> selectIn(std::string t, std::string c, std::string k,
                                           std::vector<std::string> ids) override {
    co_return co_await timed("select", inner_->selectIn(std::move(t), std::move(c), std::move(k), std::move(ids)));
  }
  QCoro::Task<RemoteResult<Json>> probe(std::string t) override {
    co_return co_await timed("probe", inner_->probe(std::move(t)));
  }
  QCoro::Task<RemoteResult<std::string>> upload(std::string b, std::string p, std::string bytes,
                                                std::string type) override {
    co_return co_await timed("upload", inner_->upload(std::move(b), std::move(p), std::move(bytes), std::move(type)));
  }
  QCoro::Task<RemoteResult<Done>> removeObjects(std::string b, std::vector<std::string> p) override {
    co_return co_await timed("removeObjects", inner_->removeObjects(std::move(b), std::move(p)));
  }
  // Passed through uncounted, since it only hands back a string and is no request.
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }

  // Equals the sum of the byOp counts. The counters are plain members without locking, so calls
  // have to stay on one thread.
  int requests = 0;
  double longest = 0;
  std::map<std::string, int> byOp;

 private:
  std::shared_ptr<SyncRemote> inner_;
};

// The outcome of one size. A run that stops early returns it partly filled: a failed first sign-in
// leaves jobs at 0, a failed second one leaves bareSeconds at 0, and main prints 0 for the figures
// that would divide by them.
struct Figures {
  int jobs = 0;
  double seconds = 0;
  int requests = 0;
  double longestMs = 0;
  double bareSeconds = 0;
  std::string result;
  std::map<std::string, int> byOp;
  std::size_t leftQueued = 0;
};

// The account's records, as a long offline period leaves them: every one written locally and queued.
class Account {
 public:
  // Keeps a reference to the repository, which must therefore outlive the account.
  Account(DataRepository& repo, std::string owner, std::string staff)
      : repo_(repo), owner_(std::move(owner)), staff_(std::move(staff)) {}

  // Puts one record in three places: the local table, the job queue as a single-row upsert, and
  // rows_ in its backend form for the later bare run. The id must be the record's primary key,
  // because the queued request filters on it.
  template <class T>
  void add(const T& record, const std::string& id) {
    const auto& local = localModelDictionary().adapter<T>();
    const auto& remote = remoteModelDictionary().adapter<T>();
    LocalCells cells;
    for (auto& c : local.toLocal(record)) cells.emplace_back(c.column, c.value);
    local_store::write(repo_.database(), local.localTable(), cells, std::nullopt);
    const std::string table = remote.remoteTable();
    Json row = remote.toRemote(record);
    const HttpRequest request =
        buildUpsertRequest(repo_.backendConfig(), RestQuery(table).eq(primaryKeyColumnFor(table), id), row,
                           UpsertOptions{.onConflict = remote.conflictColumn().value_or("")});
    repo_.queue().record(request, owner_);
    // The timestamp is fixed, so the kept rows do not depend on when the benchmark runs.
    rows_[table].push_back(*toBackendRow(StoredRecord(record), DateTime::utc(2026, 1, 15)));  // what the sync sends
    ++jobs_;
  }

  void build(int jobs) {
    // One transaction spans the local writes, so filling the database does not cost a commit for
    // each record.
    auto tx = repo_.database().transaction();
    // Integer shares, with payments taking what rounding leaves so that the total is exactly jobs.
    // For 60,000: 5,500 properties, 8,175 each of logs, tenants, contracts and agreements, 2,725
    // grants and 19,075 payments. For 1,000: 91, then 136 each, 45 and 320.
    const int properties = jobs * 5500 / 60000;
    const int rest = jobs - properties;
    const int logs = rest * 15 / 100, tenants = rest * 15 / 100, grants = rest * 5 / 100;
    const int contracts = rest * 15 / 100, agreements = contracts;
    const int payments = rest - logs - tenants - grants - contracts - agreements;

    // Four levels: 10, 90, 900 and 4,500 of 5,500.
    std::vector<int> levels{std::max(1, properties * 10 / 5500), std::max(1, properties * 90 / 5500),
                            properties * 900 / 5500};
    // The rooms take the remainder, so the levels add up to properties. With 91 properties the
    // levels are 1, 1, 14 and 75.
    levels.push_back(properties - levels[0] - levels[1] - levels[2]);
    std::vector<std::vector<std::string>> tree;
    for (std::size_t level = 0; level < levels.size(); ++level) {
      tree.emplace_back();
      for (int i = 0; i < levels[level]; ++i) {
        Property p;
        p.propertyId = newUuid();
        // Parents are dealt out in turn from the level above, which is complete by now. With 10
        // sites and 90 buildings, building 12 goes under site 2 and each site gets nine.
        if (level > 0) p.parentId = tree[level - 1][i % tree[level - 1].size()];
        p.userId = owner_;
        p.propertyName = "Unit " + std::to_string(level) + "-" + std::to_string(i);
        // Indexed by level, so this list needs one type for each entry in levels.
        p.propertyType = std::vector<PropertyType>{PropertyType::site, PropertyType::building, PropertyType::floor,
                                                  PropertyType::room}[level];
        add(p, *p.propertyId);
        tree.back().push_back(*p.propertyId);
      }
    }
    // The rooms. Everything below hangs on them, and the tree no longer grows, so the reference
    // stays valid.
    const auto& units = tree.back();
    for (int i = 0; i < logs; ++i) {
      PropertyLog l;
      l.logId = newUuid();
      l.propertyId = units[i % units.size()];
      l.userId = owner_;
      l.logType = "note";
      l.title = "Note " + std::to_string(i);
      add(l, *l.logId);
    }
    std::vector<std::string> tenantIds;
    for (int i = 0; i < tenants; ++i) {
      Tenant t;
      t.tenantId = newUuid();
      t.userId = owner_;
      t.tenantFirstName = "Tenant " + std::to_string(i);
      t.propertyId = units[i % units.size()];
      add(t, *t.tenantId);
      tenantIds.push_back(*t.tenantId);
    }
    // At the three default sizes there are fewer grants than rooms, so the one staff member gets
    // no room twice.
    for (int i = 0; i < grants; ++i) {
      auto g = UserPropertyAccess::make(staff_, units[i % units.size()], newUuid());
      add(g, g.id);
    }
    // Kept as pairs so that a payment carries the same property as its agreement.
    std::vector<std::pair<std::string, std::string>> agreementIds;  // (agreement, property)
    // There are as many contracts as tenants, and both loops pick the unit by the same index, so
    // contract i joins tenant i to that tenant's own room.
    for (int i = 0; i < contracts; ++i) {
      Contract c;
      c.contractId = newUuid();
      c.userId = owner_;
      c.tenantId = tenantIds[i % tenantIds.size()];
      c.propertyId = units[i % units.size()];
      c.contractStartDate = DateTime::utc(2026, 1, 1);
      add(c, *c.contractId);
      if (i < agreements) {
        Agreement a;
        a.agreementId = newUuid();
        a.contractId = c.contractId;
        a.userId = owner_;
        a.propertyId = c.propertyId;
        a.paymentCycle = 1;
        a.rentPrice = 5000;
        add(a, *a.agreementId);
        agreementIds.emplace_back(*a.agreementId, *c.propertyId);
      }
    }
    // Dealt out in turn: at 60,000 jobs, 19,075 payments over 8,175 agreements give the first
    // 2,725 agreements three and the rest two.
    for (int i = 0; i < payments; ++i) {
      const auto& [agreement, property] = agreementIds[i % agreementIds.size()];
      Payment p;
      p.paymentId = newUuid();
      p.agreementId = agreement;
      p.userId = owner_;
      p.propertyId = property;
      p.paidAmount = 5000;
      p.actualPayedDate = DateTime::utc(2026, 1, 5);
      add(p, *p.paymentId);
    }
    tx.commit();
  }
  int jobs() const { return jobs_; }
  // Rows stay in the order they were added, so within the properties a parent comes before its
  // children.
  const std::map<std::string, std::vector<Json>>& rows() const { return rows_; }

 private:
  DataRepository& repo_;
  std::string owner_, staff_;
  std::map<std::string, std::vector<Json>> rows_;
  int jobs_ = 0;
};

Figures measure(int size) {
  // Declared first and so destroyed last, after the repository whose folder it is.
  QTemporaryDir home;
  qputenv("TENVORA_HOME", home.path().toUtf8());
  Figures f;
  local::LocalBackendHarness harness;
  const auto owner = harness.landlord("owner@example.com");
  const auto staff = harness.staff("staff@example.com", owner.userId);
  auto client = harness.makeClient();
  // Signing in comes before the repository is set up, because its token callback reads the token
  // from this client.
  if (!finish(client->signInWithPassword(owner.email, owner.password)).ok()) {
    f.result = "sign-in failed";
    return f;
  }
  DataRepositoryConfig c;
  c.backendUrl = harness.config().url;
  c.anonKey = harness.config().anonKey;
  c.httpClient = harness.http();
  c.accessToken = [client] { return client->accessToken(); };
  c.currentUserId = [id = owner.userId] { return std::optional<std::string>(id); };
  // Answers that nothing exists remotely, without asking the backend.
  c.existsRemotely = [](std::string, std::string, std::vector<std::string>)
      -> QCoro::Task<Result<std::set<std::string>>> { co_return std::set<std::string>{}; };
  c.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  c.folder = home.path();
  c.migrateLocal = [](sqlite::Database& db) {
    auto applied = applyMigrations(db, schemaMigrations());
    // Turns a failed migration into an exception, as the callback returns no result.
    if (!applied) throw std::runtime_error(applied.failure().message);
  };
  auto repo = DataRepository::create(c).value();
  if (!repo->initialize()) {
    f.result = "initialize failed";
    return f;
  }
  Account account(*repo, owner.userId, staff.userId);
  account.build(size);
  f.jobs = account.jobs();

  // Held here as well as in the config, so the counters can be read after the run.
  auto remote = std::make_shared<MeasuringRemote>(std::make_shared<BackendSyncRemote>(client));
  SyncRunConfig config;
  config.repository = repo;
  config.remote = remote;
  SyncRun run(config);
  // The clock covers the sync alone; building the records and the queue is already done.
  const auto start = Clock_::now();
  const SyncResult result = finish(run.sync({}));
  f.seconds = std::chrono::duration<double>(Clock_::now() - start).count();
  f.requests = remote->requests;
  f.longestMs = remote->longest;
  f.result = result.text();
  f.byOp = remote->byOp;
  f.leftQueued = repo->queueRowsOfSignedInUser().size();

  // The bare operation: the same rows, 50 to a request, in table order, into an emptied backend.
  harness.reset();
  const auto owner2 = harness.landlord("owner@example.com");
  const auto staff2 = harness.staff("staff@example.com", owner2.userId);
  auto bare = harness.makeClient();
  if (!finish(bare->signInWithPassword(owner2.email, owner2.password)).ok()) return f;
  // The accounts were created anew after the reset, so rows that name the old owner or staff id
  // must name the new one. It works on a copy and looks at top-level string values, leaving the
  // account's rows untouched.
  auto rewrite = [&](Json row) {
    for (auto& [k, v] : row.items())
      if (v.is_string() && v.get<std::string>() == owner.userId) v = owner2.userId;
      else if (v.is_string() && v.get<std::string>() == staff.userId) v = staff2.userId;
    return row;
  };
  const auto bareStart = Clock_::now();
  for (const auto& t : backendTables()) {
    const std::string table(t.table);
    auto it = account.rows().find(table);
    if (it == account.rows().end()) continue;
    const auto& rows = it->second;
    // One request at a time, each awaited before the next. 5,500 properties make 110 requests;
    // 8,175 logs make 164, the last with 25 rows. The id rewriting falls inside the bare time.
    for (std::size_t i = 0; i < rows.size(); i += 50) {
      Json batch = Json::array();
      for (std::size_t k = i; k < std::min(rows.size(), i + 50); ++k) batch.push_back(rewrite(rows[k]));
      RestQuery target(table);
      (void)finish(bare->rest().upsert(std::move(target), std::move(batch), UpsertOptions{}));
    }
  }
  f.bareSeconds = std::chrono::duration<double>(Clock_::now() - bareStart).count();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<int> sizes{1000, 10000, 60000};
  // An argument replaces the three sizes with a single one.
  if (argc > 1) sizes = {std::atoi(argv[1])};
  std::map<int, Figures> all;
  for (int size : sizes) {
    const Figures f = measure(size);
    all[size] = f;
    std::printf("jobs=%d seconds=%.2f requests=%d longest_request_ms=%.1f bare_seconds=%.2f left_queued=%zu result=\"%s\"\n",
                f.jobs, f.seconds, f.requests, f.longestMs, f.bareSeconds, f.leftQueued, f.result.c_str());
    std::printf("  requests by kind:");
    for (const auto& [op, n] : f.byOp) std::printf(" %s=%d", op.c_str(), n);
    std::printf("\n");
    // Flushed so that a finished size shows up in a pipe or log while the next, longer one is
    // running.
    std::fflush(stdout);
  }
  // The closing line reports the last size, 60,000 by default.
  const int key = sizes.back();
  const Figures& f = all[key];
  const double perS = f.seconds > 0 ? f.jobs / f.seconds : 0;
  // Requests relative to perfect batches of 50: 60,000 jobs in 1,200 requests give 1.000, and
  // twice as many requests give 2.000.
  const double x50 = f.jobs > 0 ? f.requests * 50.0 / f.jobs : 0;
  const double ratio = f.bareSeconds > 0 ? f.seconds / f.bareSeconds : 0;
  std::printf("jobs_per_s_%d=%.0f requests_per_job_x50_%d=%.3f seconds_%d=%.2f ratio_vs_bare_%d=%.2f\n", key, perS, key,
              x50, key, f.seconds, key, ratio);
  return 0;
}
