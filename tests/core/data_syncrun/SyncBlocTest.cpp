/*
 * Exercises the sync bloc from both ends: first against a repository with scripted answers, then
 * through the real repository and run against the local backend. A probe subscribes to the bloc's
 * states and to the change notifier, so each test can compare what was emitted, what was published
 * and which state was visible at that moment. Events go in through the bloc, and the event loop
 * has to turn before the recorded vectors are complete. Tests that reuse a probe clear those
 * vectors between runs.
 */
#include <QCoreApplication>
#include <QElapsedTimer>

#include "features/sync/data/SyncRepositoryImpl.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/core/data_syncrun/SyncRunFixture.h"

namespace tenvora::test {
namespace {

// Answers the sync with a scripted result.
class ScriptedSyncRepository final : public SyncRepository {
 public:
  // Completes without suspending and hands out a copy of `next`, so a test sets `next` before
  // adding the event and repeated syncs get the same answer.
  QCoro::Task<SyncResult> sync() override {
    ++syncs;
    co_return next;
  }
  QCoro::Task<VoidResult> quarantineQueue(std::string userId) override {
    quarantined.push_back(userId);
    co_return VoidResult{};
  }
  // Fails on purpose, while quarantineQueue succeeds: together they show that neither answer
  // reaches the bloc's state.
  QCoro::Task<VoidResult> restoreQueue(std::string userId) override {
    restored.push_back(userId);
    co_return Failure::server("Failed to restore quarantined queue: disk full");
  }
  SyncResult next = SyncResult::succeeded(SyncResult::kFinished);
  int syncs = 0;
  std::vector<std::string> quarantined, restored;
};

// The listeners capture `this`, so a probe has to stay where it was built. The subscriptions are
// declared last and therefore destroyed before the vectors their callbacks write to.
struct BlocProbe {
  std::shared_ptr<SyncBloc> bloc;
  DataChangeNotifier notifier;
  std::vector<SyncState> states;
  std::vector<DataType> published;
  std::vector<SyncState> stateWhenPublished;
  Subscription s1, s2;

  explicit BlocProbe(std::shared_ptr<SyncRepository> repository) {
    // Built in the constructor body because `notifier` is declared after `bloc`; a member
    // initialiser for `bloc` would run before the notifier exists.
    bloc = std::make_shared<SyncBloc>(SyncUseCase(repository), QuarantineQueueUseCase(repository),
                                      RestoreQueueUseCase(repository), notifier);
    s1 = bloc->listen([this](const SyncState& s) { states.push_back(s); });
    s2 = notifier.stream([this](const DataType& t) {
      // Both vectors grow together, so entry i of `stateWhenPublished` is the state seen when
      // entry i of `published` arrived.
      published.push_back(t);
      stateWhenPublished.push_back(bloc->state());
    });
  }
  void add(SyncEvent e) {
    bloc->add(std::move(e));
    drainEvents();
  }
};

TEST(SyncBlocTest, SuccessPublishesPropertyLeaseTenantAfterTheState) {
  auto repository = std::make_shared<ScriptedSyncRepository>();
  BlocProbe probe(repository);
  EXPECT_EQ(probe.bloc->state(), SyncState(SyncInitial{}));
  probe.add(SyncRequested{});
  // The initial state is not in the list: a listener hears later emissions, not the state held
  // when it subscribed.
  EXPECT_EQ(probe.states, (std::vector<SyncState>{SyncInProgress{}, SyncSucceeded{SyncAction::sync}}));
  EXPECT_EQ(probe.published, (std::vector<DataType>{DataType::property, DataType::lease, DataType::tenant}));
  // An empty list would pass this loop unnoticed; the check on `published` above rules that out.
  for (const auto& s : probe.stateWhenPublished) EXPECT_EQ(s, SyncState(SyncSucceeded{SyncAction::sync}));
}

// A run that moved anything off the queue reloads the screens, before its outcome is shown; one that moved
// nothing reloads nothing.
TEST(SyncBlocTest, PublishesWhatChangedForEachOutcome) {
  struct Case {
    const char* name;
    SyncResult result;
    bool publishes;
  };
  // Take the incomplete results: (1, 0, 3) leaves 1 of 3 queued, so 2 moved; (0, 2, 2) leaves none
  // queued because both were refused, which still changes local data; (3, 0, 3) moved nothing and
  // publishes nothing.
  const Case cases[] = {
      {"finished", SyncResult::succeeded(SyncResult::kFinished, SyncOutcome::finished, 3), true},
      {"some batches landed", SyncResult::incomplete(1, 0, 3), true},
      {"the rest refused for good", SyncResult::incomplete(0, 2, 2), true},
      {"nothing landed", SyncResult::incomplete(3, 0, 3), false},
      {"timed out", SyncResult::failed("Sync operation timed out.", 2, SyncOutcome::timedOut, 3), false},
      {"unreachable", SyncResult::failed("Sync failed: Connectivity unstable.", 3, SyncOutcome::unreachable, 3), false},
  };
  for (const auto& c : cases) {
    auto repository = std::make_shared<ScriptedSyncRepository>();
    repository->next = c.result;
    BlocProbe probe(repository);
    probe.add(SyncRequested{});
    // Incomplete results have `success` false, so they are expected as SyncFailed even in the rows
    // where data is published.
    const SyncState outcome = c.result.success
                                  ? SyncState(SyncSucceeded{SyncAction::sync})
                                  : SyncState(SyncFailed{c.result.message, c.result.kind, c.result.total,
                                                         c.result.queued, c.result.refused});
    EXPECT_EQ(probe.states, (std::vector<SyncState>{SyncInProgress{}, outcome})) << c.name;
    const std::vector<DataType> kinds{DataType::property, DataType::lease, DataType::tenant};
    EXPECT_EQ(probe.published, c.publishes ? kinds : std::vector<DataType>{}) << c.name;
    // Delivered after the step that emitted the outcome: listeners already see it.
    for (const auto& s : probe.stateWhenPublished) EXPECT_EQ(s, outcome) << c.name;
  }
}

TEST(SyncBlocTest, QuarantineAndRestoreLeaveTheStateAlone) {
  auto repository = std::make_shared<ScriptedSyncRepository>();
  BlocProbe probe(repository);
  probe.add(QuarantineQueueRequested{"previous"});
  probe.add(RestoreQueueRequested{"current"});
  EXPECT_EQ(repository->quarantined, std::vector<std::string>{"previous"});
  EXPECT_EQ(repository->restored, std::vector<std::string>{"current"});
  EXPECT_TRUE(probe.states.empty());
  EXPECT_EQ(probe.bloc->state(), SyncState(SyncInitial{}));
}

// Runs the event loop until the bloc has emitted `n` states (network answers arrive as events).
void waitForStates(const BlocProbe& probe, std::size_t n) {
  waitUntil([&] { return probe.states.size() >= n; }, 20000);
  drainEvents();
}

// The whole road: bloc, use case, repository and the run against the stand-in.
class SyncBlocRunTest : public SyncRunFixture {};

TEST_F(SyncBlocRunTest, AnIncompleteRunIsShownAsAFailureWithItsCountAndReloadsWhatLanded) {
  save(property(newUuid()));
  for (int i = 0; i < 2; ++i) save(tenant(newUuid()));
  // The fault stays until cleared, so retries cannot get the tenants through. The property lands
  // and both tenants stay: total 3, queued 2.
  failNext("/rest/v1/tenants", "POST", -1);
  BlocProbe probe(std::make_shared<SyncRepositoryImpl>(repo, run));
  probe.bloc->add(SyncRequested{});
  waitForStates(probe, 2);
  ASSERT_EQ(probe.states.size(), 2u);
  const auto* failed = std::get_if<SyncFailed>(&probe.states[1]);
  ASSERT_NE(failed, nullptr);
  // `rfind(text, 0) == 0` is a prefix test; the counts that follow in the message are checked
  // through the fields below.
  EXPECT_EQ(failed->message.rfind("Batch sync incomplete: ", 0), 0u) << failed->message;
  EXPECT_EQ(failed->kind, SyncOutcome::incomplete);
  EXPECT_EQ(failed->total, 3);
  EXPECT_EQ(failed->queued, 2);
  EXPECT_EQ(probe.published, (std::vector<DataType>{DataType::property, DataType::lease, DataType::tenant}));
  EXPECT_TRUE(logs.contains("Sync process failed: Batch sync incomplete: "));

  harness->backend().clearFaults();
  // Without this reset the two old states would satisfy waitForStates at once, before the second
  // run had emitted anything.
  probe.states.clear();
  probe.published.clear();
  probe.bloc->add(SyncRequested{});
  waitForStates(probe, 2);
  ASSERT_EQ(probe.states.size(), 2u);
  EXPECT_EQ(probe.states[1], SyncState(SyncSucceeded{SyncAction::sync}));
  EXPECT_EQ(probe.published, (std::vector<DataType>{DataType::property, DataType::lease, DataType::tenant}));
  EXPECT_TRUE(logs.contains("Sync process completed successfully."));
}

}  // namespace
}  // namespace tenvora::test
