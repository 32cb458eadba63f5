// The property repository at the planning's L size: local reads (landlord, invited with 2,000 grants) against a
// bare SELECT of the same rows; a remote refresh against the stand-in, cold (1,000 pictures of about 100 KB)
// and warm, against the bare reads of the same requests; bulk creation and a cascade delete against bare
// DataRepository writes of the same records.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/PropertyBenchData.h"
#include "core/backend/BackendClient.h"
#include "core/data/sync/StorageObjects.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/property/domain/GeneratePropertyNodes.h"
#include "features/property/domain/PropertyLogModel.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace tenvora::bench;

namespace {

// Passes requests through to another client and counts them, so a refresh can be judged by its
// traffic as well as its time.
class CountingHttp final : public HttpClient {
 public:
  explicit CountingHttp(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    ++requests;
    // The counting must come before the send, because request is moved into the inner client.
    // Uploads to the same path raise requests but not downloads, which takes GET alone.
    if (request.url.find("/storage/v1/object/") != std::string::npos && request.method == "GET") ++downloads;
    auto r = co_await inner_->send(std::move(request));
    co_return r;
  }
  int requests = 0, downloads = 0;

 private:
  std::shared_ptr<HttpClient> inner_;
};

// A global, because SQLite takes a plain function pointer and the hook is registered with a null
// context.
int commits = 0;
int onCommit(void*) {
  ++commits;
  // Zero lets the commit go on; any other value would make SQLite turn it into a rollback.
  return 0;
}

// Opens a store in its own folder and aborts if it can't be initialised. The local sections pass
// null for http and client and a loopback address as the URL; the refresh section passes the
// harness's values.
std::shared_ptr<DataRepository> openStore(const QString& folder, std::shared_ptr<HttpClient> http,
                                          std::shared_ptr<BackendClient> client, const std::string& url,
                                          const std::string& anon) {
  DataRepositoryConfig config;
  config.backendUrl = url;
  config.anonKey = anon;
  config.httpClient = std::move(http);
  // The lambda holds its own shared_ptr, so the client lives as long as the callback. Without a
  // client there is no token.
  config.accessToken = [client] { return client ? client->accessToken() : std::nullopt; };
  config.currentUserId = [] { return std::optional<std::string>(kOwner); };
  // No last user is ever reported and the one handed over is dropped, so nothing about the user
  // carries over between stores.
  config.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  config.folder = folder;
  auto repo = DataRepository::create(config).value();
  if (!repo->initialize()) std::abort();
  return repo;
}

UserEntity landlord(const std::string& id) {
  UserEntity u;
  u.userId = id;
  u.role = UserRole::landlord;
  return u;
}

// A null remote gives a repository for the local sections; the refresh section passes a real
// source. Each call creates a separate UserSession, so the repositories share no session.
std::shared_ptr<PropertyRepositoryImpl> repositoryOver(std::shared_ptr<DataRepository> data,
                                                       std::shared_ptr<PropertyRemoteDataSource> remote,
                                                       const QString& pictures) {
  PropertyRepositoryImpl::Options options;
  options.picturesRoot = pictures;
  return std::make_shared<PropertyRepositoryImpl>(std::move(data), std::move(remote),
                                                  std::make_shared<UserSession>(), newUuid, options);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  qputenv("TENVORA_HOME", dir.path().toUtf8());
  constexpr int kRuns = 3;

  // ----- local reads at L -----
  auto local = openStore(dir.path() + "/local", nullptr, nullptr, "http://127.0.0.1:9", "anon");
  // 10 x 20 x 10 x 9 makes 18,000 rooms, below 10 sites, 200 buildings and 2,000 floors.
  const Portfolio portfolio = writePortfolio(*local, 10, 20, 10, 9);
  writeLogs(*local, portfolio.all(), 50000);
  auto offline = repositoryOver(local, nullptr, dir.path() + "/pictures");
  // Serves as the divisor for both the landlord's and the manager's read, so the two ratios can be
  // compared with each other.
  const double bareLocal = bestOf(kRuns, [&] {
    (void)local->database().query("SELECT * FROM local.Property WHERE user_id = ?", {std::string(kOwner)});
  });
  const double ours = bestOf(kRuns, [&] { (void)finish(offline->getProperties(landlord(kOwner), false)); });
  // A manager granted 2,000 rooms.
  UserEntity manager;
  manager.userId = "0c000000-0000-4000-8000-00000000beef";
  manager.role = UserRole::manager;
  manager.createdBy = kOwner;
  {
    auto tx = local->database().transaction();
    // Stepping by 9 spreads the grants over the whole room list: the last index is 1999 * 9 =
    // 17,991, still below 18,000. With fewer rooms in the portfolio the index would run past the
    // end.
    for (int i = 0; i < 2000; ++i)
      writeLocal(*local, UserPropertyAccess::make(manager.userId, *portfolio.rooms[static_cast<std::size_t>(i * 9)].propertyId));
    tx.commit();
  }
  const double invited = bestOf(kRuns, [&] { (void)finish(offline->getProperties(manager, false)); });

  // ----- bulk creation: 25 levels of 50 rooms -----
  auto bulkStore = openStore(dir.path() + "/bulk", nullptr, nullptr, "http://127.0.0.1:9", "anon");
  auto bulkRepo = repositoryOver(bulkStore, nullptr, dir.path() + "/pictures");
  auto generated = generatePropertyNodes(
      CreateBuildingHierarchy{std::nullopt, "Site", "Tower", 25, 0, std::vector<std::int64_t>(25, 50), {}}, {}, {},
      std::nullopt);
  // A reference into generated, which must therefore stay alive through both bulk measurements.
  const auto& nodes = generated.value();
  // Timed in a single run, because a second one would no longer start from an empty store.
  const double bulk = bestOf(1, [&] { (void)finish(bulkRepo->bulkCreateProperties(landlord(kOwner), nodes)); });
  auto bareStore = openStore(dir.path() + "/bare", nullptr, nullptr, "http://127.0.0.1:9", "anon");
  std::vector<Property> records;
  // The conversion, the new ids and the owner are done before the clock starts, so the bare figure
  // covers the upserts alone. Those go one by one, each finished before the next begins.
  for (const auto& n : nodes) {
    Property p = n.toStoredRecord(*systemClock());
    p.propertyId = newUuid();
    p.userId = kOwner;
    records.push_back(p);
  }
  const double bareBulk = bestOf(1, [&] {
    for (const auto& r : records) (void)finish(bareStore->upsert(r));
  });

  // ----- cascade: a 25 x 40 building, a lease per room -----
  auto leaseStore = openStore(dir.path() + "/cascade", nullptr, nullptr, "http://127.0.0.1:9", "anon");
  std::vector<StoredRecord> leaseRecords;
  // One site with one building of 25 x 40 gives 1,000 rooms. The loop below adds a tenant, a
  // contract, an agreement and ten payments to each, 13,000 lease rows in all.
  const Portfolio tower = writePortfolio(*leaseStore, 1, 1, 25, 40);
  {
    auto tx = leaseStore->database().transaction();
    // Ids are generated from the top down, because each record stores the id of the one before it:
    // the contract names the tenant, the agreement the contract and the payments the agreement.
    for (const auto& room : tower.rooms) {
      Tenant t;
      t.tenantId = newUuid();
      t.userId = kOwner;
      t.tenantFirstName = "T";
      t.propertyId = room.propertyId;
      Contract c;
      c.contractId = newUuid();
      c.userId = kOwner;
      c.tenantId = t.tenantId;
      c.propertyId = room.propertyId;
      Agreement a;
      a.agreementId = newUuid();
      a.contractId = c.contractId;
      a.userId = kOwner;
      writeLocal(*leaseStore, t);
      writeLocal(*leaseStore, c);
      writeLocal(*leaseStore, a);
      for (int k = 0; k < 10; ++k) {
        Payment p;
        p.paymentId = newUuid();
        p.agreementId = a.agreementId;
        p.userId = kOwner;
        writeLocal(*leaseStore, p);
      }
    }
    tx.commit();
  }
  // The same records in a second store for the bare deletes.
  leaseStore->database().exec("PRAGMA local.wal_checkpoint(TRUNCATE)");  // the copy must hold every row
  // QFile::copy neither creates folders nor overwrites a file. The folder must exist first, and
  // the second store may be opened only after the copy, or its own database file would block it.
  QDir().mkpath(dir.path() + "/cascade-bare");
  QFile::copy(dir.path() + "/cascade/tenvora.db", dir.path() + "/cascade-bare/tenvora.db");
  auto bareCascadeStore = openStore(dir.path() + "/cascade-bare", nullptr, nullptr, "http://127.0.0.1:9", "anon");
  auto cascadeRepo = repositoryOver(leaseStore, nullptr, dir.path() + "/pictures");
  // Taken before the delete, so that the reported figure is the growth of the queue and not rows
  // that were already waiting.
  const auto before = leaseStore->queue().count();
  // A delete can be timed once only, as the building is gone afterwards. The same holds for the
  // bare deletes below.
  const double cascade =
      bestOf(1, [&] { (void)finish(cascadeRepo->deleteProperty(*tower.buildings.front().propertyId)); });
  const auto cascadeRows = leaseStore->queue().count() - before;
  const double bareCascade = bestOf(1, [&] {
    // Generic, because each call passes a different record type. The reads that list the records
    // run inside the timed block and so belong to the bare figure.
    auto del = [&](auto records) {
      for (const auto& r : records.value()) (void)finish(bareCascadeStore->deleteRecord(r));
    };
    // Goes from the payments up to the properties, so a record is deleted before the one it refers
    // to.
    del(bareCascadeStore->get<Payment>());
    del(bareCascadeStore->get<Agreement>());
    del(bareCascadeStore->get<Contract>());
    del(bareCascadeStore->get<Tenant>());
    del(bareCascadeStore->get<Property>());
  });

  // ----- remote refresh against the stand-in -----
  local::LocalBackendHarness harness;
  auto account = harness.backend().createAccount("bench@example.com", "Passw0rd!long", "landlord");
  // The client sends through this wrapper, whereas the store opened later gets the harness's
  // transport directly. The counters therefore show the client's requests.
  auto http = std::make_shared<CountingHttp>(harness.http());
  auto client = std::make_shared<BackendClient>(harness.config(), http);
  // The sign-in comes before the uploads and the refreshes, which all use this client. A failure
  // ends the program with code 2 before any result is printed.
  if (!finish(client->signInWithPassword(account.email, account.password))) return 2;
  // n is a copy, so the owner changes to the new account on the server rows while portfolio keeps
  // its own. The property ids stay the same, which lets the pictures and logs below refer to them.
  for (auto n : portfolio.all()) {
    n.userId = account.userId;
    Json row = PropertyModel::fromStoredRecord(n).toJson();
    harness.backend().adminInsert("properties", row);
  }
  // 1,000 pictures of about 100 KB on the first 1,000 rooms.
  const std::string picture(100 * 1024, 'p');
  for (int i = 0; i < 1000; ++i) {
    const std::string id = *portfolio.rooms[static_cast<std::size_t>(i)].propertyId;
    const std::string path = propertyObjectPath(id, "a.jpg");
    (void)finish(client->storage().upload(kPropertyFilesBucket, path, picture));
    // Points the row at the object just uploaded, through its public URL, so the refresh finds the
    // picture by way of the property.
    harness.backend().adminUpdate("properties", id,
                                  Json{{"property_picture_urls", Json::array({client->storage().publicUrl(kPropertyFilesBucket, path)})}});
  }
  const std::vector<PropertyLog> allLogs = local->get<PropertyLog>().value();
  for (const auto& row : allLogs) {
    PropertyLog l = row;
    // The logs get the same change of owner as the properties, or they would belong to a user
    // other than the one refreshing.
    l.userId = account.userId;
    harness.backend().adminInsert("property_logs", PropertyLogModel::fromStoredRecord(l, *systemClock()).toJson());
  }
  auto remoteStore = openStore(dir.path() + "/remote", harness.http(), client, harness.config().url, harness.config().anonKey);
  // The hook belongs to this one connection, so commits in the other stores are not counted.
  sqlite3_commit_hook(remoteStore->database().handle(), onCommit, nullptr);
  auto source = std::make_shared<PropertyRemoteDataSourceImpl>(client);
  auto refreshing = repositoryOver(remoteStore, source, dir.path() + "/pictures");
  const UserEntity owner = landlord(account.userId);
  // Drops the sign-in and the 1,000 uploads, which went through the same counter.
  http->requests = http->downloads = 0;
  const double cold = bestOf(1, [&] { (void)finish(refreshing->getProperties(owner, true)); });
  const int coldRequests = http->requests, coldDownloads = http->downloads;
  http->requests = http->downloads = 0;
  // The cold refresh has raised this as well; resetting it here leaves the commits of the warm run
  // alone.
  commits = 0;
  // The same call again, on the store and the picture folder that the cold run has filled. It has
  // to follow the cold run and can't swap places with it.
  const double warm = bestOf(1, [&] { (void)finish(refreshing->getProperties(owner, true)); });
  // Saved before the bare reads, which use the same client and would raise the request counter
  // further.
  const int warmRequests = http->requests, warmDownloads = http->downloads, warmCommits = commits;
  // The bare reads of the same requests.
  std::vector<std::string> ids;
  for (const auto& n : portfolio.all()) ids.push_back(*n.propertyId);
  // Fetches the properties and their logs without storing anything, so the warm ratio shows what
  // comparing and storing add to the network reads.
  const double bareReads = bestOf(1, [&] {
    (void)finish(source->fetchPropertiesByOwner(account.userId));
    (void)finish(source->fetchPropertyLogs(ids));
  });

  std::printf("local L: ours %.0f us, invited %.0f us, bare %.0f us\n", ours, invited, bareLocal);
  std::printf("bulk: ours %.0f us, bare %.0f us (%zu nodes)\n", bulk, bareBulk, nodes.size());
  std::printf("cascade: ours %.0f us, bare %.0f us, %lld queue rows\n", cascade, bareCascade,
              static_cast<long long>(cascadeRows));
  std::printf("refresh: cold %.0f us (%d requests, %d downloads), warm %.0f us (%d requests, %d downloads, %d commits), "
              "bare reads %.0f us\n",
              cold, coldRequests, coldDownloads, warm, warmRequests, warmDownloads, warmCommits, bareReads);
  // Times are divided by their bare counterpart, so 1.00 means no overhead and 300 us against 200
  // us prints 1.50. The request and commit figures are plain counts from the warm run.
  std::printf("ratio_local_L=%.2f ratio_invited_L=%.2f requests_warm_L=%d transactions_warm_L=%d ratio_warm_L=%.2f "
              "ratio_bulk=%.2f ratio_cascade=%.2f\n",
              ours / bareLocal, invited / bareLocal, warmRequests, warmCommits, warm / bareReads, bulk / bareBulk,
              cascade / bareCascade);
  return 0;
}
