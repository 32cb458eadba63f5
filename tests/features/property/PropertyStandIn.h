/*
 * Gives the property tests a working repository over a local backend, with a network client in
 * between that can count, observe and fail requests. SetUp creates a landlord account and hands it
 * to signIn, which builds the chain from the HTTP counter through the backend client and the
 * account's store to the repository. A test may call signIn again for another account. That
 * replaces the chain, while the harness, clock, session object and temporary home stay shared.
 * Tests then write through the repository and check the outcome in the store and its request
 * queue.
 */
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/BackendClient.h"
#include "core/data/sync/FileRefs.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/TempHome.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// The network client with counts per path and a failure of the n-th request whose URL contains a text.
class CountingHttp final : public HttpClient {
 public:
  explicit CountingHttp(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // The hook sees the request before it is counted and before a planned failure is decided, so
    // it also runs for a request that then gets the 503.
    if (before) before(request);
    ++total;
    // One URL may match several texts and raises the count of each. A request that is about to
    // fail is counted too.
    for (auto& [needle, count] : counts)
      if (request.url.find(needle) != std::string::npos) ++count;
    // Only matching requests reach the decrement, because the text test comes first. With a start
    // of 2, the first match leaves 1 and is forwarded, and the second reaches 0 and gets the 503
    // without touching the inner client. A start of 0 would go to -1 and fail nothing.
    if (failAt && request.url.find(failAt->first) != std::string::npos && --failAt->second == 0) {
      // Clearing the plan makes the failure happen once, so a retry of the same URL goes through.
      failAt.reset();
      HttpResponse r;
      r.status = 503;
      r.body = R"({"code":"503","message":"unavailable","details":null,"hint":null})";
      co_return r;
    }
    // The request is moved away here, so everything that reads its URL has to come before.
    auto response = co_await inner_->send(std::move(request));
    co_return response;
  }
  // Texts must be registered before the requests they should count. Registering one again sets it
  // back to zero.
  void count(const std::string& needle) { counts[needle] = 0; }
  int total = 0;
  std::map<std::string, int> counts;
  std::optional<std::pair<std::string, int>> failAt;  // (url text, which matching request fails, 1-based)
  std::function<void(const HttpRequest&)> before;      // runs as each request leaves

 private:
  std::shared_ptr<HttpClient> inner_;
};

// The input "bad" is the one that fails, and "one" becomes "jpeg:one", so tests can pick the
// outcome per picture.
inline Result<std::string> fakeCompress(const std::string& bytes, const std::string&) {
  if (bytes == "bad") return Failure::server("no image");
  return "jpeg:" + bytes;
}

// A stand-in backend with a signed-in account, the local store of that account and the property repository
// over both. Pages of two rows, so every read spans pages.
class PropertyStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = harness.landlord("owner@example.com");
    signIn(owner, UserRole::landlord, std::nullopt);
  }

  // Builds new http, client, data, remote and repository objects, so counts and planned failures
  // set on an earlier counter do not carry over. A failed assertion leaves only this method, and
  // the calling test goes on.
  void signIn(const local::LocalBackend::Account& account, UserRole role, std::optional<std::string> createdBy) {
    http = std::make_shared<CountingHttp>(harness.http());
    client = std::make_shared<BackendClient>(harness.config(), http, clock);
    auto signedIn = runTask(client->signInWithPassword(account.email, account.password));
    ASSERT_TRUE(signedIn.ok()) << signedIn.error().toString();
    user = UserModel{};
    user.userId = account.userId;
    user.role = role;
    user.createdBy = createdBy;
    session->setUser(user);
    // Set before the store is opened, since the lambda given to the store reads this member at
    // call time.
    signedInId = account.userId;
    // The folder ends in the user id, so each account has its own store and a second signIn does
    // not show the first account's rows.
    data = openStandInRepository(harness, client, [this] { return signedInId; },
                                 home.path() + "/" + QString::fromStdString(account.userId), clock);
    ASSERT_TRUE(data);
    remote = std::make_shared<PropertyRemoteDataSourceImpl>(client, 2);
    repository = std::make_shared<PropertyRepositoryImpl>(
        data, remote, session, newUuid,
        PropertyRepositoryImpl::Options{clock,
                                        [](std::string b, std::string n) -> QCoro::Task<Result<std::string>> {
                                          co_return fakeCompress(b, n);
                                        },
                                        {}});
  }

  // A backend row of the owner's portfolio.
  Json row(const std::string& id, const std::string& name, const std::string& type,
           std::optional<std::string> parent = std::nullopt, DateTime updated = DateTime::utc(2026, 1, 1)) {
    // A missing parent is written as an explicit JSON null, so the key is present in every row.
    return Json{{"property_id", id},         {"user_id", owner.userId}, {"property_name", name},
                {"property_type", type},     {"parent_id", parent ? Json(*parent) : Json(nullptr)},
                {"updated_at", updated.toIso8601()}, {"created_by", owner.userId}};
  }
  void seed(const Json& r) { harness.backend().adminInsert("properties", r); }

  std::vector<Property> stored() { return data->get<Property>().value(); }
  // Sorted because generated ids have no predictable order. Expected lists must be sorted the same
  // way.
  std::vector<std::string> localIds() {
    std::vector<std::string> ids;
    for (const auto& p : stored()) ids.push_back(p.propertyId.value_or("?"));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The parameter hides the member of the same name. A failed read is recorded as a test failure
  // and gives an empty list, so the test continues.
  std::vector<PropertyModel> refresh(bool remote = true) {
    auto r = runTask(repository->getProperties(user, remote));
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.failure().message);
    return r.ok() ? r.value() : std::vector<PropertyModel>{};
  }
  // Keeps the order of the nodes, so comparisons also check how the repository sorted them.
  static std::vector<std::string> idsOf(const std::vector<PropertyModel>& nodes) {
    std::vector<std::string> ids;
    for (const auto& n : nodes) ids.push_back(n.propertyId.value_or("?"));
    return ids;
  }
  int queued(const std::string& method) {
    int n = 0;
    for (const auto& r : data->queue().queueRows()) n += r.requestMethod == method;
    return n;
  }
  QString pictureFolder(const std::string& id) {
    return QDir(picturesRoot()).filePath(QStringLiteral("Property Files/") + QString::fromStdString(id));
  }

  // Members are destroyed in reverse order, so the home declared first outlives the store and
  // repository that use its folder. The clock must likewise stay above the harness, which is
  // initialised from it.
  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 2, 1, 8, 0));
  local::LocalBackendHarness harness{clock};
  local::LocalBackend::Account owner;
  std::shared_ptr<CountingHttp> http;
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  UserModel user;
  std::optional<std::string> signedInId;  // the store's signed-in account
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<PropertyRemoteDataSourceImpl> remote;
  std::shared_ptr<PropertyRepositoryImpl> repository;
};

}  // namespace tenvora::test
