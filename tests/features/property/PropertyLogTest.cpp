/*
 * Covers property logs from JSON through the repository to the bloc, on a real local store. The
 * bloc's use cases go through a wrapper that can fail one write on demand, while the tests prepare
 * and inspect data through the real repository behind it. Reads finish on the event loop, so tests
 * wait for a state or drain the loop before checking. The rules tested are lenient reading,
 * newest-first order, visibility judged when a read lands, and optimistic changes that are rolled
 * back when the write fails.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/foundation/DataChangeNotifier.h"
#include "features/property/data/PropertyLogRepositoryImpl.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "tests/features/property/PropertyFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/EveryPropertyVisible.h"

using namespace tenvora;

namespace {

// The creation time is a parameter because the order of the lists under test depends on it; the
// title and the owner are the same for every log built here.
PropertyLogModel logOf(std::string id, std::string node, LogType type, std::optional<double> amount, DateTime created) {
  PropertyLogModel l;
  l.logId = std::move(id);
  l.propertyId = std::move(node);
  l.userId = "landlord-1";
  l.logType = type;
  l.title = "Leak";
  l.amount = amount;
  l.createdAt = created;
  return l;
}

// The real repository, or a failure on the next write when armed.
class FlakyLogRepository final : public PropertyLogRepository {
 public:
  explicit FlakyLogRepository(std::shared_ptr<PropertyLogRepository> inner) : inner_(std::move(inner)) {}
  // Arms one failure. The next write uses it up, whichever kind it is, and the writes after it go
  // through again.
  bool failNext = false;
  // Counts attempted writes, failed ones included, so 0 proves that the bloc did not even try.
  int writes = 0;

  // Reads pass straight through: they neither count as writes nor use up an armed failure, so a
  // load between arming and writing does no harm.
  QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType> t,
                                                             std::optional<std::string> id) override {
    auto r = co_await inner_->getLogs(t, std::move(id));
    co_return r;
  }
  QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) override {
    if (auto f = armed()) co_return *f;
    auto r = co_await inner_->addLog(std::move(log));
    co_return r;
  }
  QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) override {
    if (auto f = armed()) co_return *f;
    auto r = co_await inner_->updateLog(std::move(log));
    co_return r;
  }
  QCoro::Task<VoidResult> deleteLog(std::string id) override {
    if (auto f = armed()) co_return *f;
    auto r = co_await inner_->deleteLog(std::move(id));
    co_return r;
  }
  QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string id) override {
    if (auto f = armed()) co_return *f;
    auto r = co_await inner_->resolveLog(std::move(id));
    co_return r;
  }
  QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string id) override {
    if (auto f = armed()) co_return *f;
    auto r = co_await inner_->reopenLog(std::move(id));
    co_return r;
  }

 private:
  // Called once at the start of each write. It returns the failure before the real repository is
  // touched, so a failed write leaves the store as it was.
  std::optional<Failure> armed() {
    ++writes;
    if (!failNext) return std::nullopt;
    failNext = false;
    return Failure::server("disk full");
  }
  std::shared_ptr<PropertyLogRepository> inner_;
};

// The whose-rows rule of whoever `reader` names at the moment it is asked.
class SwitchableReader final : public VisibleProperties {
 public:
  explicit SwitchableReader(std::shared_ptr<DataRepository> data) : data_(std::move(data)) {}
  // Tests change this while a read is under way; an empty value stands for nobody signed in.
  std::optional<RowReader> reader;
  // Builds the rule anew on each call instead of keeping one, so a change of reader takes effect
  // at the next question.
  Result<WhoseRows> rule() const override { return WhoseRows::of(data_, reader); }

 private:
  std::shared_ptr<DataRepository> data_;
};

class PropertyLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    data = test::openLocalRepository(dir.path(), clock);
    ASSERT_TRUE(data);
    // This repository lets every property through, which keeps visibility out of the tests that
    // are not about it. The bloc gets the same repository behind the flaky wrapper.
    repository = std::make_shared<PropertyLogRepositoryImpl>(data, test::everyPropertyVisible(data), clock);
    flaky = std::make_shared<FlakyLogRepository>(repository);
  }
  // Each call gives a new bloc with no logs loaded, but all of them share the one wrapper and the
  // one store.
  std::shared_ptr<PropertyLogBloc> makeBloc() {
    PropertyLogUseCases u{std::make_shared<GetPropertyLogsUseCase>(flaky), std::make_shared<AddPropertyLogUseCase>(flaky),
                          std::make_shared<UpdatePropertyLogUseCase>(flaky),
                          std::make_shared<DeletePropertyLogUseCase>(flaky),
                          std::make_shared<ResolvePropertyLogUseCase>(flaky),
                          std::make_shared<ReopenPropertyLogUseCase>(flaky)};
    return std::make_shared<PropertyLogBloc>(u, clock);
  }
  // Writes through the real repository, past the wrapper, so it neither counts in writes nor meets
  // an armed failure.
  void store(const PropertyLogModel& log) { ASSERT_TRUE(test::runTask(repository->addLog(log)).ok()); }
  std::vector<PropertyLog> stored() { return data->get<PropertyLog>().value(); }

  QTemporaryDir dir;
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<PropertyLogRepositoryImpl> repository;
  std::shared_ptr<FlakyLogRepository> flaky;
};

}  // namespace

TEST(PropertyLogModelJson, ReadsLeniently_WritesEveryKey) {
  test::FakeClock clock;
  EXPECT_EQ(parseLogType("ISSUE"), LogType::issue);
  // Letter case is ignored but spaces are not trimmed, so the trailing blank makes this an unknown
  // type, and unknown or missing types fall back to note.
  EXPECT_EQ(parseLogType("expense "), LogType::note);
  EXPECT_EQ(parseLogType(std::nullopt), LogType::note);

  // Most keys are missing on purpose: the creation time falls back to the clock, the property id
  // to an empty string, and the whole number 1500 is read as a double.
  auto read = PropertyLogModel::fromJson(Json{{"log_id", "l1"}, {"log_type", "expense"}, {"amount", 1500}}, clock);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().createdAt, clock.now());
  EXPECT_EQ(read.value().amount, 1500.0);
  EXPECT_EQ(read.value().propertyId, "");
  const Json written = read.value().toJson();
  // An absent value is written as an explicit null instead of dropping its key.
  EXPECT_TRUE(written["description"].is_null());
  std::vector<std::string> keys;
  for (auto& [k, _] : written.items()) keys.push_back(k);
  // The comparison includes order, so the keys have to be written in this sequence.
  EXPECT_EQ(keys, (std::vector<std::string>{"log_id", "property_id", "user_id", "log_type", "title", "description",
                                            "amount", "created_at", "resolved_at", "metadata", "updated_at"}));
  // Reading back what was written gives an equal model, which means the nulls are accepted on
  // input too.
  EXPECT_EQ(PropertyLogModel::fromJson(written, clock).value(), read.value());

  // Missing values are tolerated but wrong types are not: a number as title, text as amount, an
  // unreadable date, a list as metadata and a row that is no object each fail the whole read.
  for (const Json& bad : {Json{{"title", 5}}, Json{{"amount", "15"}}, Json{{"created_at", "soon"}},
                          Json{{"metadata", Json::array()}}, Json("row")})
    EXPECT_FALSE(PropertyLogModel::fromJson(bad, clock).ok()) << bad.dump();

  PropertyLogModel resolved = read.value().copyWith({.resolvedAt = clock.now()});
  EXPECT_TRUE(resolved.isResolved());
  // When both are given, the clear flag wins over the new resolution time.
  EXPECT_FALSE(resolved.copyWith({.resolvedAt = clock.now(), .clearResolvedAt = true}).isResolved());
  EXPECT_EQ(read.value().toStoredRecord(clock).updatedAt, clock.now());
}

TEST_F(PropertyLogs, RepositoryFiltersOrdersAndChangesResolution) {
  const DateTime t0 = clock->now();
  // The logs are stored out of date order, so the expected list cannot come from insertion order.
  store(logOf("old", "room", LogType::issue, std::nullopt, t0.addDays(-2)));
  store(logOf("new", "room", LogType::maintenance, std::nullopt, t0));
  store(logOf("mid", "room", LogType::expense, 50.0, t0.addDays(-1)));
  store(logOf("other", "floor", LogType::expense, 20.0, t0));
  auto all = test::runTask(repository->getLogs(std::nullopt, "room"));
  ASSERT_TRUE(all.ok());
  std::vector<std::string> ids;
  for (const auto& l : all.value()) ids.push_back(l.logId);
  // Newest first: today, one day ago, two days ago. The log on the floor is left out by the node
  // filter.
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old"}));
  // Without a node the type filter spans all nodes: mid in the room and other on the floor.
  EXPECT_EQ(test::runTask(repository->getLogs(LogType::expense, std::nullopt)).value().size(), 2u);

  // The clock moves before each change, so the times checked below can come from that change alone
  // and not from the creation.
  clock->advance(std::chrono::hours(1));
  auto resolved = test::runTask(repository->resolveLog("mid"));
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value().resolvedAt, clock->now());
  clock->advance(std::chrono::hours(1));
  auto reopened = test::runTask(repository->reopenLog("old"));  // never resolved: stays open, moves updatedAt
  ASSERT_TRUE(reopened.ok());
  EXPECT_FALSE(reopened.value().resolvedAt);
  // The log old is the one issue in the room, so it is the front entry, and its update time is
  // that of the reopening.
  EXPECT_EQ(test::runTask(repository->getLogs(LogType::issue, "room")).value().front().updatedAt, clock->now());

  auto missing = test::runTask(repository->resolveLog("nope"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.failure().message, "Exception: Log not found");
  EXPECT_EQ(missing.failure().kind, FailureKind::server);
  // Deleting an unknown id succeeds, unlike resolving one, which fails with a message.
  EXPECT_TRUE(test::runTask(repository->deleteLog("nope")).ok());
  EXPECT_TRUE(test::runTask(repository->deleteLog("old")).ok());
  // Four were stored and old was deleted, which leaves three.
  EXPECT_EQ(stored().size(), 3u);
  // Each write queued its backend request.
  EXPECT_EQ(data->queue().count(), 7);
}

TEST_F(PropertyLogs, AFailingStoreIsAServerFailureWithItsText) {
  // Takes the table away so that every later read and write of logs fails inside SQLite.
  data->database().exec("DROP TABLE local.PropertyLog");
  auto read = test::runTask(repository->getLogs(std::nullopt, std::nullopt));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure().kind, FailureKind::server);
  // The failure has to carry the database's own text, which names the missing table; the bloc's
  // error state below must pass it on.
  EXPECT_NE(read.failure().message.find("PropertyLog"), std::string::npos);
  EXPECT_FALSE(test::runTask(repository->addLog(logOf("x", "room", LogType::note, std::nullopt, clock->now()))).ok());

  auto bloc = makeBloc();
  bloc->add(LoadPropertyLogs{"room", LogType::expense});
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogError>(bloc->state()); }));
  EXPECT_NE(std::get<PropertyLogError>(bloc->state()).message.find("PropertyLog"), std::string::npos);
  bloc->close();
}

TEST_F(PropertyLogs, AReadTheAccountChangesUnderAnswersWhoeverIsSignedInWhenItLands) {
  auto who = std::make_shared<SwitchableReader>(data);
  // A repository of its own, since the fixture's one shows every row whoever is reading. Both work
  // on the same store.
  PropertyLogRepositoryImpl logs(data, who, clock);
  store(logOf("mine", "room", LogType::expense, 5.0, clock->now()));
  PropertyLogModel theirs = logOf("theirs", "room", LogType::expense, 6.0, clock->now());
  // Same room and same type as the first log, so the owner is what separates the two rows.
  theirs.userId = "landlord-2";
  store(theirs);
  const RowReader me{"landlord-1", "landlord-1", false};
  struct Case {
    const char* name;
    std::optional<RowReader> next;
    std::vector<std::string> ids;
  };
  // A member without grants and a signed-out reader get a successful empty answer, not a failure.
  const std::vector<Case> cases{
      {"still signed in", me, {"mine"}},
      {"another landlord", RowReader{"landlord-2", "landlord-2", false}, {"theirs"}},
      {"a member without grants", RowReader{"staff-1", "landlord-1", true}, {}},
      {"signed out", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    who->reader = me;
    auto read = logs.getLogs(LogType::expense, "room");  // waits for the worker's answer
    // The read was started as landlord-1 and has not been finished yet. The switch comes before
    // its result is taken, so the answer must follow the new reader and not the one who asked.
    who->reader = c.next;
    const auto got = test::runTask(std::move(read));
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.failure().message;
    std::vector<std::string> ids;
    for (const auto& l : got.value()) ids.push_back(l.logId);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

TEST_F(PropertyLogs, BlocChangesOptimisticallyAndRollsBackOnFailure) {
  const DateTime t0 = clock->now();
  PropertyLogModel paid = logOf("b", "room", LogType::expense, 40.0, t0.addDays(-2));
  // Already resolved, so that reopening it is a real change.
  paid.resolvedAt = t0.addDays(-1);
  // Puts the store back to two logs, a with 100 and b with 40, by deleting the rows directly and
  // adding them past the wrapper.
  auto reset = [&] {
    data->database().exec("DELETE FROM local.PropertyLog");
    store(logOf("a", "room", LogType::expense, 100.0, t0.addDays(-1)));
    store(paid);
  };
  reset();
  PropertyLogModel edited = logOf("a", "room", LogType::expense, 70.0, t0.addDays(-1));
  PropertyLogModel added = logOf("c", "room", LogType::expense, 5.0, t0);

  struct Op {
    const char* name;
    PropertyLogEvent event;
    std::vector<std::string> optimisticIds;
    double optimisticTotal;
  };
  // The expected totals start from 100 + 40 = 140. Adding 5 gives 145, lowering a to 70 gives 110,
  // and deleting b gives 100. Resolving or reopening leaves 140, because the total includes paid
  // logs as well. The ids run newest first, so c, created today, comes ahead of a and b.
  const std::vector<Op> ops{
      {"add", AddPropertyLog{added}, {"c", "a", "b"}, 145.0},
      {"update", UpdatePropertyLog{edited}, {"a", "b"}, 110.0},
      {"delete", DeletePropertyLog{"b", "room", LogType::expense}, {"a"}, 100.0},
      {"resolve", ResolvePropertyLog{"a", "room", LogType::expense}, {"a", "b"}, 140.0},
      {"reopen", ReopenPropertyLog{"b", "room", LogType::expense}, {"a", "b"}, 140.0},
  };
  // The failing round goes first: its writes never reach the store, so its operations can follow
  // one another without a reset.
  for (bool fail : {true, false}) {
    for (const auto& op : ops) {
      SCOPED_TRACE(std::string(op.name) + (fail ? " failing" : ""));
      auto bloc = makeBloc();
      std::vector<PropertyLogState> states;
      auto listening = bloc->listen([&](const PropertyLogState& s) { states.push_back(s); });
      std::vector<DataType> published;
      auto notes = DataChangeNotifier::instance().stream([&](const DataType& t) { published.push_back(t); });
      bloc->add(LoadPropertyLogs{"room", LogType::expense});
      ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(bloc->state()); }));
      const auto before = std::get<PropertyLogLoaded>(bloc->state());
      // Lets the states of the first load arrive before the list is cleared, so the first entry
      // afterwards belongs to the operation.
      test::drainEvents();
      states.clear();
      flaky->failNext = fail;
      bloc->add(op.event);
      test::drainEvents();
      ASSERT_GE(states.size(), 1u);
      // The first state after the event shows the change already applied. It refers into the list
      // of states, which may grow while the loop runs on, so the ids are copied out and used
      // later.
      const auto& optimistic = std::get<PropertyLogLoaded>(states.front());
      std::vector<std::string> ids;
      for (const auto& l : optimistic.logs) ids.push_back(l.logId);
      EXPECT_EQ(ids, op.optimisticIds);
      EXPECT_DOUBLE_EQ(optimistic.totalAmount, op.optimisticTotal);
      if (fail) {
        // Exactly three states: the optimistic list, the list from before the change, then the
        // error. The rollback must match the earlier state in full, total included.
        ASSERT_EQ(states.size(), 3u);
        EXPECT_EQ(std::get<PropertyLogLoaded>(states[1]), before);
        EXPECT_EQ(std::get<PropertyLogError>(states[2]).message, "disk full");
        // A failed write is not announced, so no other holder reloads, and both rows are still in
        // the store.
        EXPECT_TRUE(published.empty());
        EXPECT_EQ(stored().size(), 2u);
      } else {
        // A successful write is announced once, as a log change.
        EXPECT_EQ(published, std::vector<DataType>{DataType::log});
        // The publication reloads the holder from the store.
        ASSERT_TRUE(test::waitUntil([&] { return std::get<PropertyLogLoaded>(bloc->state()).logs.size() == ids.size(); }));
        EXPECT_FALSE(std::holds_alternative<PropertyLogError>(states.back()));
      }
      bloc->close();
      if (!fail) reset();  // the next operation starts from the same store
    }
  }
}

TEST_F(PropertyLogs, BlocDropsEditsWhileNotLoadedAndSelfReloadsOnlyWithNodeAndType) {
  // No load has been sent, so the bloc has no list that a delete or resolve could be applied to.
  auto bloc = makeBloc();
  std::vector<PropertyLogState> states;
  auto listening = bloc->listen([&](const PropertyLogState& s) { states.push_back(s); });
  bloc->add(DeletePropertyLog{"a", "room", LogType::expense});
  bloc->add(ResolvePropertyLog{"a", "room", LogType::expense});
  test::drainEvents();
  EXPECT_TRUE(states.empty());
  // The events are dropped before the repository is reached; an error state would have shown up in
  // the check above.
  EXPECT_EQ(flaky->writes, 0);

  // Adding while not loaded: loading, then the log's own node and type are loaded.
  bloc->add(AddPropertyLog{logOf("n", "room", LogType::issue, std::nullopt, clock->now())});
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(bloc->state()); }));
  test::drainEvents();
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(std::holds_alternative<PropertyLogLoading>(states.front()));
  // Node and type are taken from the added log, and they decide what later change notices make
  // this bloc reload.
  EXPECT_EQ(bloc->currentPropertyId(), "room");
  EXPECT_EQ(bloc->currentLogType(), LogType::issue);

  // A holder of every node's expenses does not reload itself; one of a node and type does.
  auto everyExpense = makeBloc();
  everyExpense->add(LoadPropertyLogs{std::nullopt, LogType::expense});
  ASSERT_TRUE(test::waitUntil([&] { return std::holds_alternative<PropertyLogLoaded>(everyExpense->state()); }));
  // Stored past the bloc, one expense and one issue, so a single notice concerns both holders.
  store(logOf("e", "room", LogType::expense, 9.0, clock->now()));
  store(logOf("i", "room", LogType::issue, std::nullopt, clock->now()));
  DataChangeNotifier::instance().notify(DataType::log);
  // The room's issues are now n and i, so this holder has reloaded on the notice alone.
  ASSERT_TRUE(test::waitUntil([&] { return std::get<PropertyLogLoaded>(bloc->state()).logs.size() == 2; }));
  test::drainEvents();
  // The expense e is in the store, but a holder without a node keeps the empty list it loaded
  // earlier.
  EXPECT_TRUE(std::get<PropertyLogLoaded>(everyExpense->state()).logs.empty());

  // Equal states are not delivered again: a reload that finds the same list emits nothing.
  states.clear();
  bloc->add(LoadPropertyLogs{"room", LogType::issue});
  test::drainEvents();
  EXPECT_TRUE(states.empty());
  bloc->close();
  // After closing, even a log change that concerns its node and type must not bring the bloc to
  // emit again.
  DataChangeNotifier::instance().notify(DataType::log);
  test::drainEvents();
  EXPECT_TRUE(states.empty());
}
