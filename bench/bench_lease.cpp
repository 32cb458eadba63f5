// The lease refresh and ledger read over 5,000 contracts and agreements, 50,000 payments and 5,000 tenants on
// the stand-in (answers capped at 1,000 rows, as hosted backends do), each next to the bare operation beneath it:
// (a) robustFetch over a store already holding the rows, against the same page and chunk reads through
// RestClient::select plus a plain insert-or-replace of the rows in one transaction; (b) getLedgerData plus the
// unit occupancy over 5,000 units, against a bare SELECT of the same rows.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/data/models/BackendRowForms.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/data/sync/InListChunks.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/LocalPropertyAccess.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using Steady = std::chrono::steady_clock;

namespace {

// Added to 100000 to form the last six digits of every id, so the count must stay at or below
// 900,000 for the ids to keep their length.
constexpr int kLeases = 5000;
// The payment index fills a single digit of the payment id and also picks the month, so more than
// ten payments would lengthen the id and more than twelve would run past December.
constexpr int kPaymentsPerLease = 10;

// Blocks until the task is done and returns its result. The wrapper stores the result in an
// optional, so T needs no default constructor. The wrapper is a named local because the coroutine
// uses its captures until waitFor returns.
template <class T>
T finish(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
  QCoro::waitFor(wrapper());
  return std::move(*out);
}

double seconds(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

int commitCount = 0;
// SQLite calls this on every commit of the hooked connection. It must return 0, as any other value
// turns the commit into a rollback.
int countCommit(void*) {
  ++commitCount;
  return 0;
}

// The same reads the fetch makes: pages of 1,000 ordered by key, "in" lists in chunks.
QCoro::Task<std::vector<Json>> readPaged(RestClient& rest, RestQuery query, std::string key) {
  std::vector<Json> rows;
  for (int offset = 0;; offset += kLeaseFetchPageSize) {
    // Each page starts from a fresh copy of the query, so order, limit and offset do not build up
    // from one round to the next.
    RestQuery page = query;
    page.order(key).limit(kLeaseFetchPageSize).offset(offset);
    auto answer = co_await rest.select(page);
    // A failed page ends the read and the rows gathered so far are returned. The bare_rows figure
    // printed at the end shows how many rows the comparison really covered.
    if (!answer) break;
    for (const auto& r : answer.value()) rows.push_back(r);
    // A page that is not full is the last one. A list that fills its pages exactly costs one more
    // request: 5,000 contracts take five full pages and an empty sixth. The page size must not
    // exceed the server's row cap, or a capped answer would look like the end.
    if (static_cast<int>(answer.value().size()) < kLeaseFetchPageSize) break;
  }
  co_return rows;
}

// Each chunk of ids is paged in its own right, because one chunk can match more rows than a page
// holds: every agreement id brings ten payments.
QCoro::Task<std::vector<Json>> readChunked(RestClient& rest, std::string table, std::string column,
                                           std::vector<std::string> ids, std::string key) {
  std::vector<Json> rows;
  for (const auto& chunk : inListChunks(ids)) {
    auto part = co_await readPaged(rest, RestQuery(table).in(column, chunk), key);
    for (auto& r : part) rows.push_back(std::move(r));
  }
  co_return rows;
}

// The reads depend on each other: contracts give the ids for agreements, and agreements give the
// ids for payments. Tenants are found by owner alone. All reads finish before the transaction
// opens, so it is never held open across a request.
QCoro::Task<int> bareFetch(RestClient& rest, sqlite::Database& scratch, std::string owner) {
  auto contracts = co_await readPaged(rest, RestQuery("lease_contracts").eq("user_id", owner), "contract_id");
  std::vector<std::string> contractIds, agreementIds;
  for (const auto& c : contracts) contractIds.push_back(c["contract_id"].get<std::string>());
  auto agreements = co_await readChunked(rest, "lease_agreements", "contract_id", contractIds, "agreement_id");
  for (const auto& a : agreements) agreementIds.push_back(a["agreement_id"].get<std::string>());
  auto payments = co_await readChunked(rest, "lease_payments", "agreement_id", agreementIds, "payment_id");
  auto tenants = co_await readPaged(rest, RestQuery("tenants").eq("user_id", owner), "tenant_id");
  auto tx = scratch.transaction();
  int n = 0;
  for (const auto* list : {&contracts, &agreements, &payments, &tenants})
    for (const auto& r : *list) {
      scratch.execute("INSERT OR REPLACE INTO rows (id, body) VALUES (?, ?)", {r.begin().value().dump(), r.dump()});
      ++n;
    }
  tx.commit();
  co_return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir home;
  // Set before the harness and the client are created, so that anything reading it finds the
  // temporary folder, which is removed at exit.
  qputenv("TENVORA_HOME", home.path().toUtf8());
  local::LocalBackendHarness harness;
  harness.backend().setMaxRows(1000);
  const auto owner = harness.landlord("bench@example.com");
  auto client = harness.makeClient();
  if (!finish(client->signInWithPassword(owner.email, owner.password))) return 1;

  std::printf("seeding %d leases, %d payments...\n", kLeases, kLeases * kPaymentsPerLease);
  const DateTime now = DateTime::utc(2026, 1, 1);
  std::vector<PropertyModel> units;
  for (int i = 0; i < kLeases; ++i) {
    // Always six digits, which completes the twelve-digit last group of a UUID. Lease 7 gives
    // 100007, and the first digit of the id tells the tables apart: 0 for properties, 1 tenants, 2
    // contracts, 3 agreements, 4 payments.
    const std::string id = std::to_string(100000 + i);
    Property p;
    p.propertyId = "00000000-0000-4000-8000-000000" + id;
    p.userId = owner.userId;
    p.propertyName = "Room " + id;
    p.propertyType = PropertyType::room;
    Tenant t;
    t.tenantId = "10000000-0000-4000-8000-000000" + id;
    t.userId = owner.userId;
    t.tenantFirstName = "Tenant";
    t.propertyId = p.propertyId;
    t.updatedAt = now;
    Contract c;
    c.contractId = "20000000-0000-4000-8000-000000" + id;
    c.userId = owner.userId;
    c.tenantId = t.tenantId;
    c.propertyId = p.propertyId;
    // Start months go round the year: lease 7 runs from 1 August 2025 to 1 August 2027. Every
    // lease has started by December 2025 and none ends before 2027.
    c.contractStartDate = DateTime::utc(2025, 1 + i % 12, 1);
    c.contractEndDate = DateTime::utc(2027, 1 + i % 12, 1);
    c.updatedAt = now;
    Agreement a;
    a.agreementId = "30000000-0000-4000-8000-000000" + id;
    a.contractId = c.contractId;
    a.paymentCycle = 1;
    a.rentPrice = 1000;
    a.userId = owner.userId;
    a.propertyId = p.propertyId;
    a.updatedAt = now;
    harness.backend().adminInsert("properties", toBackendRow(p));
    harness.backend().adminInsert("tenants", toBackendRow(t));
    harness.backend().adminInsert("lease_contracts", toBackendRow(c, now));
    harness.backend().adminInsert("lease_agreements", toBackendRow(a));
    for (int k = 0; k < kPaymentsPerLease; ++k) {
      Payment pay;
      pay.paymentId = "4000000" + std::to_string(k) + "-0000-4000-8000-000000" + id;
      pay.agreementId = a.agreementId;
      // The ten payments fall on the second of each month from January to October 2025.
      pay.actualPayedDate = DateTime::utc(2025, 1 + k, 2);
      pay.paidAmount = 1000;
      pay.paidForCycle = 1;
      pay.userId = owner.userId;
      pay.propertyId = p.propertyId;
      pay.updatedAt = now;
      harness.backend().adminInsert("lease_payments", toBackendRow(pay));
    }
    // Kept in memory for the occupancy step, so reading the properties is not part of the ledger
    // timing.
    units.push_back(PropertyModel::fromStoredRecord(p));
  }

  DataRepositoryConfig config;
  config.backendUrl = harness.config().url;
  config.anonKey = harness.config().anonKey;
  config.httpClient = harness.http();
  // Asks the client for its token at each call instead of keeping a copy, so a token renewed later
  // is picked up. The captured pointer also keeps the client alive.
  config.accessToken = [client] { return client->accessToken(); };
  config.currentUserId = [id = owner.userId] { return std::optional<std::string>(id); };
  config.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  config.folder = home.path();
  config.migrateLocal = [](sqlite::Database& db) { (void)applyMigrations(db, schemaMigrations()); };
  auto data = DataRepository::create(config).value();
  if (!data->initialize()) return 1;
  UserModel user;
  user.userId = owner.userId;
  user.role = UserRole::landlord;
  auto session = std::make_shared<UserSession>(user);
  LeaseRepositoryDeps deps;
  deps.remote = std::make_shared<LeaseRemoteDataSourceImpl>(client);
  deps.session = session;
  deps.properties = std::make_shared<LocalPropertyAccess>(data);
  deps.data = data;
  LeaseRepositoryImpl repo(deps);
  if (!finish(repo.getLeases(true))) return 1;  // the store now holds the rows

  // Installed after the first refresh, so only commits of the timed one are counted. A connection
  // has one commit hook at a time.
  sqlite3_commit_hook(data->database().handle(), countCommit, nullptr);
  // Sign-in and the first refresh have already added to the server's count, so the timed fetch is
  // measured as a difference.
  const int requestsBefore = harness.backend().requestCount();
  commitCount = 0;
  const auto fetchStart = Steady::now();
  const auto fetched = finish(repo.getLeases(true));
  const double fetchSeconds = seconds(fetchStart);
  const int requests = harness.backend().requestCount() - requestsBefore;
  const int commits = commitCount;
  // Removed so that later work on this connection does not reach the counter.
  sqlite3_commit_hook(data->database().handle(), nullptr, nullptr);

  // The bare rows go to a database of their own in the same temporary folder, so both sides write
  // to the same disk and the real store is left as the fetch made it.
  auto scratch = sqlite::Database::open(QDir(home.path()).filePath("bare.db").toStdString());
  scratch->exec("CREATE TABLE rows (id TEXT PRIMARY KEY, body TEXT)");
  finish(bareFetch(client->rest(), *scratch, owner.userId));  // a first pass fills the bare table
  const auto bareStart = Steady::now();
  const int bareRows = finish(bareFetch(client->rest(), *scratch, owner.userId));
  const double bareSeconds = seconds(bareStart);

  const auto ledgerStart = Steady::now();
  // The ledger read and the occupancy are timed as one, since the ledger figure covers both.
  const auto ledger = finish(repo.getLedgerData(std::nullopt));
  const auto occupancy = computeUnitOccupancy(ledger.value().agreements, ledger.value().contracts,
                                              ledger.value().payments, units, ledger.value().tenants);
  const double ledgerSeconds = seconds(ledgerStart);
  const auto selectStart = Steady::now();
  // Summing the row counts uses each result, and the total is printed so it can be checked against
  // the seeded numbers: 5,000 contracts, agreements and tenants each, and 50,000 payments.
  std::size_t selected = 0;
  for (const char* table : {"Contract", "Agreement", "Payment", "Tenant"})
    selected += data->database().query(std::string("SELECT * FROM local.\"") + table + "\"").size();
  const double selectSeconds = seconds(selectStart);

  std::printf("fetch: leases=%zu seconds=%.2f bare_rows=%d bare_seconds=%.2f\n", fetched ? fetched.value().size() : 0,
              fetchSeconds, bareRows, bareSeconds);
  std::printf("ledger: units_leased=%zu seconds=%.3f select_rows=%zu select_seconds=%.3f\n",
              unitLeasesOf(occupancy).size(), ledgerSeconds, selected, selectSeconds);
  // A ratio prints as 0 when its divisor measured no time.
  std::printf("requests_fetch=%d commits_fetch=%d ratio_fetch_vs_bare=%.2f ratio_ledger_vs_select=%.2f\n", requests,
              commits, bareSeconds > 0 ? fetchSeconds / bareSeconds : 0, selectSeconds > 0 ? ledgerSeconds / selectSeconds : 0);
  return 0;
}
