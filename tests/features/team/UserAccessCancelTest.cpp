/*
 * Drives the backup button of the access page down its two unhappy paths, in one running app.
 * First the confirmation is cancelled and no sync may start; then it is confirmed while the
 * backend answers 500, and the page must leave its busy state by itself. The tree's pointer is
 * taken at the start and compared at the end, which shows that the page did not rebuild it.
 */
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/pages/UserAccessPage.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/team/presentation/widgets/PropertyAccessTree.h"
#include "tests/features/team/TeamFixture.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// The timings are static and would carry over into other tests, so TearDown gives them back their
// defaults.
class UserAccessBackup : public TeamApp {
 protected:
  void SetUp() override {
    UserAccessPage::setTimings({0ms, 0ms, 0ms});
    TeamApp::SetUp();
  }
  void TearDown() override {
    UserAccessPage::setTimings({});
    TeamApp::TearDown();
  }
};

TEST_F(UserAccessBackup, CancelChangesNothingAndAFailedSyncEndsTheBusyStateAndKeepsTheTree) {
  Property room;
  room.propertyId = newUuid();
  room.userId = app.landlord().userId;
  room.propertyName = "Room 1";
  room.propertyType = PropertyType::room;
  ASSERT_TRUE(runTask(app.registry().get<DataRepository>()->upsert(room)).ok());
  UserEntity member;
  // A made-up id with no account behind it; this test needs a member to open the page for, not one
  // who signs in.
  member.userId = newUuid();
  member.role = UserRole::manager;
  app.push("/user-access", member);
  ASSERT_TRUE(app.settle());
  auto* page = app.page<UserAccessPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return page->tree() != nullptr; }));
  PropertyAccessTree* tree = page->tree();

  // Cancelling the confirmation: no sync, no busy state.
  page->backup();
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() != nullptr; }));
  press(inTopRoute<AppDialog>()->cancelButton());
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() == nullptr; }));
  EXPECT_FALSE(page->syncInProgress());
  ASSERT_EQ(app.path(), "/user-access");
  // Either state is accepted, because a sync may have succeeded before the page was opened. A
  // running or failed one would mean that cancelling had started something.
  EXPECT_TRUE(std::holds_alternative<SyncInitial>(app.providers().get<SyncBloc>()->state()) ||
              std::holds_alternative<SyncSucceeded>(app.providers().get<SyncBloc>()->state()));

  // The backend refuses the sync: the busy state ends with an error toast, the tree stays.
  app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::respond, -1, 500, R"({"message":"boom"})");
  // The fault's count of -1 keeps it in force until clearFaults(), so a repeated request within
  // the sync is refused too.
  page->backup();
  ASSERT_TRUE(app.waitFor([] { return inTopRoute<AppDialog>() != nullptr; }));
  press(inTopRoute<AppDialog>()->confirmButton());
  // The busy state has to be seen first. Without this, the later wait for it to end could pass
  // before the sync had begun.
  ASSERT_TRUE(app.waitFor([&] { return page->syncInProgress(); }));
  EXPECT_FALSE(page->sendButton()->isActive());  // no second backup while one runs
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<SyncFailed>(app.providers().get<SyncBloc>()->state()); }, 15000));
  std::set<QString> errors;
  // Error titles are collected on every poll, so a toast that has gone by the time the busy state
  // ends still counts.
  ASSERT_TRUE(app.waitFor([&] {
    if (activeToast() && activeToast()->kind() == ToastKind::error) errors.insert(activeToast()->title());
    return !page->syncInProgress() && !errors.empty();
  }));
  EXPECT_EQ(app.path(), "/user-access");
  EXPECT_EQ(page->tree(), tree);
  EXPECT_TRUE(page->sendButton()->isActive());
  app.backend().backend().clearFaults();
}

}  // namespace
}  // namespace tenvora::test
