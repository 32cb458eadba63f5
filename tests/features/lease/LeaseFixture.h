/*
 * Builds a lease repository over a temporary folder, a local backend with one signed-in landlord
 * and a fake clock, so that tests can run whole lease operations and then look at the local rows,
 * the request queue and the files. Signing in comes before building the repository, which takes
 * the client and the data repository that signing in creates. Remote reads and downloads pass
 * through hooks that let a test act in the middle of a fetch. Log lines are captured through the
 * installed crash reporter. Test records enter locally, locally with a queued request, or on the
 * backend alone.
 */
#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/models/BackendRowForms.h"
#include "core/foundation/CrashReport.h"
#include "core/foundation/Uuid.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/LocalPropertyAccess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/TempHome.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// The lines the application log wrote while it lives.
class LeaseLog {
 public:
  LeaseLog() : reporter_(std::make_shared<RecordingCrashReporter>()) { setCrashReporter(reporter_); }
  // Sets no reporter instead of restoring an earlier one, so a second LeaseLog that ends within
  // this one's life would also end this one's recording.
  ~LeaseLog() { setCrashReporter(nullptr); }
  // The lines are grouped by kind, breadcrumbs first, then messages, then exceptions. A test can
  // look for a text here, but not for the order in which lines of different kinds were written.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& b : reporter_->breadcrumbs) out.push_back(b.message);
    for (const auto& m : reporter_->messages) out.push_back(m);
    for (const auto& e : reporter_->exceptions) {
      // A text logged along with an exception is found under the log_message hint. Without it the
      // exception's own value is used, and an exception with neither gives an empty line.
      auto hint = e.hint.find("log_message");
      out.push_back(hint != e.hint.end() ? hint->second : e.exception.value.value_or(""));
    }
    return out;
  }
  // Counts lines, not occurrences: a line that holds the part twice adds one.
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& l : lines()) n += l.find(part) != std::string::npos;
    return n;
  }
  bool contains(const std::string& part) const { return count(part) > 0; }

 private:
  std::shared_ptr<RecordingCrashReporter> reporter_;
};

// Runs hooks between the remote read and the rest of a fetch and at each download: what a user and the sync do
// while the fetch waits.
class HookedRemote final : public LeaseRemoteDataSource {
 public:
  explicit HookedRemote(std::shared_ptr<LeaseRemoteDataSource> inner) : inner_(std::move(inner)) {}
  QCoro::Task<Result<LedgerData>> fetchLeaseData(std::string ownerId) override {
    auto data = co_await inner_->fetchLeaseData(std::move(ownerId));
    // The hook is moved out and the member cleared before the wait, so it runs once, even if it
    // starts another fetch. The data is already read by then, so what the hook changes on the
    // backend is not in this answer.
    if (afterRead) {
      auto hook = std::move(afterRead);
      afterRead = nullptr;
      co_await hook();
    }
    co_return data;
  }
  QCoro::Task<Result<std::string>> downloadFile(std::string bucket, std::string path) override {
    // Counted before the hook and the transfer, so a download that fails counts too.
    ++downloads;
    if (duringDownload) {
      // The copy keeps the closure alive while its coroutine is suspended. Without it, a hook that
      // sets duringDownload to null would destroy the captures it is still using.
      auto hook = duringDownload;  // the hook may replace itself
      co_await hook();
    }
    co_return co_await inner_->downloadFile(std::move(bucket), std::move(path));
  }
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }
  std::function<QCoro::Task<>()> afterRead;
  std::function<QCoro::Task<>()> duringDownload;  // runs at every download, before it
  int downloads = 0;

 private:
  std::shared_ptr<LeaseRemoteDataSource> inner_;
};

// A data repository on a temp product folder, the stand-in with a signed-in landlord, and the lease repository
// over both. Compression passes hand the bytes back unless a test installs its own worker.
class LeaseFixture : public ::testing::Test {
 public:
  void SetUp() override {
    home = std::make_unique<TempHome>();
    harness = std::make_unique<local::LocalBackendHarness>(clock);
    owner = harness->landlord("owner@example.com");
    signIn(owner);
    // Set after signIn, so sessionUserId gives no user while the data repository opens. The
    // callback handed over there reads this member at each call and finds the user from here on.
    session = std::make_shared<UserSession>(userModel(owner.userId, UserRole::landlord));
    rebuildRepository();
  }

  // Replaces client and data but not session or repo. After a later call, the lease repository
  // still works on the former pair until rebuildRepository runs.
  void signIn(const local::LocalBackend::Account& account) {
    client = harness->makeClient();
    auto signedIn = runTask(client->signInWithPassword(account.email, account.password));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();
    data = openStandInRepository(*harness, client, [this] { return sessionUserId(); }, home->path(), clock);
    ASSERT_TRUE(data);
  }
  std::optional<std::string> sessionUserId() const {
    if (!session || !session->user()) return std::nullopt;
    return session->user()->userId;
  }

  // Can be called again in a test, for instance with another timeout. The local rows and the
  // session stay, while the new HookedRemote starts without hooks and with zero downloads.
  void rebuildRepository(std::chrono::milliseconds timeout = kDefaultBackendTimeout) {
    remote = std::make_shared<HookedRemote>(std::make_shared<LeaseRemoteDataSourceImpl>(client, timeout));
    LeaseRepositoryDeps deps;
    deps.remote = remote;
    deps.session = session;
    deps.properties = std::make_shared<LocalPropertyAccess>(data);
    deps.data = data;
    deps.clock = clock;
    deps.compressor = std::make_shared<ImageCompressor>(
        [this](ImageCompressionJob job) -> QCoro::Task<QByteArray> {
          // The bytes come back unchanged, so no pass makes an image smaller, and passes records
          // what was asked for, in order. A job without a resize percent is noted as 100.
          passes.push_back(job.resizePercent.value_or(100));
          co_return job.bytes;
        },
        clock);
    repo = std::make_shared<LeaseRepositoryImpl>(deps);
  }

  static UserModel userModel(const std::string& id, UserRole role, std::optional<std::string> createdBy = {}) {
    UserModel u;
    u.userId = id;
    u.firstName = "Test";
    u.role = role;
    u.createdBy = std::move(createdBy);
    return u;
  }

  // --- records (owner's) ---
  Property property(const std::string& id, std::optional<std::string> parent = std::nullopt,
                    PropertyType type = PropertyType::room) {
    Property p = sampleProperty(owner.userId, id, std::move(parent));
    p.propertyType = type;
    return p;
  }
  Tenant tenant(const std::string& id, std::optional<std::string> unit = std::nullopt) {
    Tenant t = sampleTenant(owner.userId, id);
    // Assigned even when no unit is given, so a tenant is unplaced by default whatever the sample
    // holds.
    t.propertyId = std::move(unit);
    return t;
  }
  Contract contract(const std::string& id, const std::string& unit, std::optional<std::string> tenantId) {
    return sampleContract(owner.userId, id, unit, std::move(tenantId));
  }
  Agreement agreement(const std::string& id, const std::string& contractId, const std::string& unit) {
    return sampleAgreement(owner.userId, id, contractId, unit);
  }
  Payment payment(const std::string& id, const std::string& agreementId, const std::string& unit) {
    return samplePayment(owner.userId, id, agreementId, unit);
  }

  // Written locally without any queued request, as fetched rows are kept.
  void keep(const StoredRecord& record) {
    std::visit([this](const auto& r) { ASSERT_TRUE(data->upsertLocalOnly(r).ok()); }, record);
  }
  // Written locally with its queued upsert, as a screen's save does.
  void save(const StoredRecord& record) { saveRecord(*data, record); }
  // On the backend only.
  void onBackend(const StoredRecord& record) {
    // The pointer stays valid after the visit because remoteTableName returns a static string. The
    // converted row is dereferenced unchecked, so the record must have a backend form.
    const auto* table = std::visit([](const auto& r) { return &remoteTableName(r); }, record);
    harness->backend().adminInsert(*table, *toBackendRow(record, clock->now()));
  }
  template <class T>
  static const std::string& remoteTableName(const T&) {
    // Each record type gets its own static name. The last branch takes every type not named above
    // it, so a new record type needs a branch of its own or its rows go to user_property_access.
    static const std::string name = [] {
      if constexpr (std::is_same_v<T, Property>) return "properties";
      else if constexpr (std::is_same_v<T, Tenant>) return "tenants";
      else if constexpr (std::is_same_v<T, Contract>) return "lease_contracts";
      else if constexpr (std::is_same_v<T, Agreement>) return "lease_agreements";
      else if constexpr (std::is_same_v<T, Payment>) return "lease_payments";
      else return "user_property_access";
    }();
    return name;
  }

  // A failed read is reported as a test failure and gives an empty list, so the caller can go on.
  template <class T>
  std::vector<T> local(const std::vector<Condition>& where = {}) {
    auto rows = data->get<T>(where);
    EXPECT_TRUE(rows.ok());
    return rows.ok() ? rows.value() : std::vector<T>{};
  }
  // Has branches for four record types; for another type, such as Property, the set stays empty.
  // As equal ids fall together, its size tells how many distinct ids there are.
  template <class T>
  std::set<std::string> localIds() {
    std::set<std::string> ids;
    for (const auto& r : local<T>()) {
      if constexpr (std::is_same_v<T, Contract>) ids.insert(*r.contractId);
      else if constexpr (std::is_same_v<T, Agreement>) ids.insert(*r.agreementId);
      else if constexpr (std::is_same_v<T, Payment>) ids.insert(*r.paymentId);
      else if constexpr (std::is_same_v<T, Tenant>) ids.insert(*r.tenantId);
    }
    return ids;
  }
  // "METHOD table" of every queued request, in queue order.
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (const auto& row : data->queue().queueRows()) {
      // Cuts the query and keeps the last path segment: a DELETE to /rest/v1/tenants?id=eq.t1
      // becomes "DELETE tenants". A url without a query is kept whole by the first step.
      const auto path = row.url.substr(0, row.url.find('?'));
      out.push_back(row.requestMethod + " " + path.substr(path.rfind('/') + 1));
    }
    return out;
  }

  QString productFile(const QString& relative) const { return QDir(home->path()).filePath(relative); }
  // Gives bare names sorted by name, without subfolders. A folder that does not exist gives an
  // empty list.
  std::vector<QString> filesIn(const QString& relative) const {
    std::vector<QString> out;
    for (const auto& f : QDir(productFile(relative)).entryList(QDir::Files, QDir::Name)) out.push_back(f);
    return out;
  }

  // Members are destroyed from the last to the first, so the fixture lets go of the repositories
  // before the backend, the log and this folder.
  std::unique_ptr<TempHome> home;
  LeaseLog log;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 3, 10, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<HookedRemote> remote;
  std::shared_ptr<LeaseRepositoryImpl> repo;
  std::vector<int> passes;  // resize percent of each compression pass, 100 for the quality pass
};

}  // namespace tenvora::test
