/*
 * Gives the queue tests a repository without a real network, whose outside answers the test
 * controls. RepoFixture builds a DataRepository on a temporary folder, a fake clock and a
 * FakeHttpClient, and its callbacks read shared values that a test may change while the repository
 * is open. awaitResult() runs the repository's tasks to their end, and LogCapture collects what
 * they logged.
 */
#pragma once
#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/backend/http/HttpClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/CrashReport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {

inline constexpr const char* kBackendUrl = "http://127.0.0.1:54321";
inline constexpr const char* kUserA = "0b5c9a2e-1f3d-4c6b-9a8e-7d2f1c3b4a5e";
inline constexpr const char* kUserB = "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b";

// Runs a task whose value is a Result (not default-constructible) to its end.
template <class T>
T awaitResult(QCoro::Task<T>&& task) {
  // Holds the value until it is returned, since the wrapper task itself yields none. waitFor()
  // runs the event loop until the wrapper ends, so the references it captures stay valid.
  std::optional<T> out;
  auto wrapper = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
  QCoro::waitFor(wrapper());
  return std::move(*out);
}

// Answers every request with a scripted response (or no answer) and keeps what it was sent.
class FakeHttpClient final : public HttpClient {
 public:
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    sent.push_back(request);
    co_return next;
  }
  static HttpResponse status(int code) {
    HttpResponse r;
    r.status = code;
    return r;
  }
  std::vector<HttpRequest> sent;
  // Stays in force for every send until a test replaces it. The default acts as an unreachable
  // backend: a failure, not a status.
  HttpResponse next = HttpResponse::failure(HttpErrorKind::network, "Connection refused");
};

// Captures appLog lines for assertions.
class LogCapture {
 public:
  // The reporter is global, so keep one capture alive at a time: the destructor sets it to null
  // and does not bring back an earlier one.
  LogCapture() : reporter_(std::make_shared<RecordingCrashReporter>()) { setCrashReporter(reporter_); }
  ~LogCapture() { setCrashReporter(nullptr); }
  bool contains(const std::string& part) const {
    for (const auto& b : reporter_->breadcrumbs)
      if (b.message.find(part) != std::string::npos) return true;
    for (const auto& m : reporter_->messages)
      if (m.find(part) != std::string::npos) return true;
    for (const auto& e : reporter_->exceptions) {
      if (e.exception.value && e.exception.value->find(part) != std::string::npos) return true;
      for (const auto& [_, v] : e.hint)
        if (v.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void clear() {
    reporter_->breadcrumbs.clear();
    reporter_->messages.clear();
    reporter_->exceptions.clear();
  }

 private:
  std::shared_ptr<RecordingCrashReporter> reporter_;
};

// A payment write as the adapter describes it, cut to three columns.
inline RecordWrite paymentWrite(const std::string& id, double amount, std::optional<std::int64_t> localId = {}) {
  RecordWrite w;
  w.localTable = "Payment";
  // user_id is kUserA whoever is signed in; the queue row's owner comes from currentUserId
  // instead. cells and remoteRow hold the same values, one for the local table and one for the
  // request.
  w.cells = {{"payment_id", id}, {"paid_amount", amount}, {"user_id", std::string(kUserA)}};
  w.localId = localId;
  w.remoteTable = "lease_payments";
  w.keyColumn = "payment_id";
  w.keyValue = id;
  w.remoteRow = Json{{"payment_id", id}, {"paid_amount", amount}, {"user_id", kUserA}};
  return w;
}

// A repository over a temp product folder with a fake network, a switchable signed-in user and a scripted
// backend existence answer.
struct RepoFixture {
  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
  // Held through shared_ptr, like the values below, so that the copies captured in config() see
  // later changes.
  std::shared_ptr<std::optional<std::string>> user = std::make_shared<std::optional<std::string>>(kUserA);
  std::shared_ptr<std::optional<std::string>> lastUser = std::make_shared<std::optional<std::string>>();
  std::shared_ptr<std::set<std::string>> remoteIds = std::make_shared<std::set<std::string>>();
  std::shared_ptr<bool> remoteFails = std::make_shared<bool>(false);
  std::shared_ptr<int> remoteChecks = std::make_shared<int>(0);
  std::shared_ptr<bool> remoteSlow = std::make_shared<bool>(false);  // answer on a later turn of the loop
  std::shared_ptr<DataRepository> repo;

  DataRepositoryConfig config() {
    DataRepositoryConfig c;
    c.backendUrl = kBackendUrl;
    c.anonKey = "anon-key";
    c.httpClient = http;
    c.accessToken = [] { return std::optional<std::string>("user-token"); };
    c.currentUserId = [u = user] { return *u; };
    c.existsRemotely = [ids = remoteIds, fails = remoteFails, checks = remoteChecks, slow = remoteSlow](
                           std::string, std::string, std::vector<std::string> asked)
        -> QCoro::Task<Result<std::set<std::string>>> {
      // Counted before the outcome is known, so 0 means the backend was not asked at all.
      ++*checks;
      if (*slow) {
        // Suspending for 2 ms lets the caller go on and start a second task while this answer is
        // open.
        QTimer later;
        later.setSingleShot(true);
        later.start(2);
        co_await later;
      }
      if (*fails) co_return Failure::network("No internet connection");
      std::set<std::string> found;
      // Returns just the asked ids that exist: asked a and b, with b and c in remoteIds, gives b.
      for (const auto& id : asked)
        if (ids->contains(id)) found.insert(id);
      co_return found;
    };
    c.lastUser = {[l = lastUser] { return *l; }, [l = lastUser](const std::string& id) { *l = id; }};
    c.folder = home.path();
    c.clock = clock;
    return c;
  }

  void open() {
    // Lets go of an earlier repository before another opens the same folder.
    repo.reset();
    auto created = DataRepository::create(config());
    repo = created.value();
    auto ready = repo->initialize();
    // Thrown because open() is called from constructors, where gtest's ASSERT macros cannot be
    // used.
    if (!ready) throw std::runtime_error(ready.failure().message);
  }
};

}  // namespace tenvora::test
