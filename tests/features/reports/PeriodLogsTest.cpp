/*
 * Checks where the expense logs of a period export come from: the local data store when the
 * request can reach one, otherwise the logs handed over with the records. A real repository is
 * opened in a temporary folder with a client that fails each request, so the logs found can't have
 * come from a server.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/backend/http/HttpClient.h"
#include "core/data/repository/DataRepository.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/support/EveryPropertyVisible.h"

namespace tenvora {
namespace {

class NoNetwork final : public HttpClient {
 public:
  QCoro::Task<HttpResponse> send(HttpRequest) override { co_return HttpResponse::failure(HttpErrorKind::network, "offline"); }
};

TEST(PeriodLogsTest, ExpenseLogsOfTheListedPropertiesComeFromTheLocalStore) {
  QTemporaryDir dir;
  DataRepositoryConfig config;
  config.backendUrl = "http://127.0.0.1:9";
  config.anonKey = "anon";
  config.httpClient = std::make_shared<NoNetwork>();
  config.currentUserId = [] { return std::optional<std::string>("owner-1"); };
  config.folder = dir.path();
  auto repo = DataRepository::create(config);
  ASSERT_TRUE(repo.ok()) << repo.failure().message;
  ASSERT_TRUE(repo.value()->initialize().ok());
  // The id is copied into the title before it is moved into logId, so that order matters. The type
  // replaces the "expense" set by the fixture.
  auto stored = [](std::string id, std::string property, std::string type) {
    PropertyLog log = test::expense(std::move(property), id, 10, std::nullopt);
    log.logId = std::move(id);
    log.logType = std::move(type);
    log.userId = "owner-1";
    return log;
  };
  // Only l1 passes both conditions: l2 is a note and l3 belongs to a property outside the ledger.
  for (const PropertyLog& log : {stored("l1", "room", "expense"), stored("l2", "room", "note"), stored("l3", "elsewhere", "expense")})
    ASSERT_TRUE(test::runTask(repo.value()->upsert(log)).ok());

  PeriodExportRequest request;
  request.records = test::sunriseLedger();  // its own two logs stand for a holder's stale list
  request.visible = test::everyPropertyVisible(repo.value());
  const auto logs = periodExpenseLogs(request);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].logId, std::string("l1"));

  request.visible.reset();
  EXPECT_EQ(periodExpenseLogs(request).size(), 2u) << "without a store the handed-over logs are used";
}

}  // namespace
}  // namespace tenvora
