/*
 * Checks that a backup with a refused write is reported as incomplete, in the language on screen.
 * One fault refuses new properties for the whole test, and four rounds cover English and Amharic
 * in light and dark. Each round queues a room, runs a sync, builds the expected text from the
 * failure's own counts, waits for that toast and renders the window.
 */
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/team/presentation/pages/UserAccessPage.h"
#include "tests/features/team/TeamFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/ShownToasts.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// Locale and theme belong to the process, not to the fixture. They are reset in TearDown so that
// this also happens when an assertion ends the test early.
class UserAccessSyncOutcome : public TeamApp {
 protected:
  void SetUp() override {
    UserAccessPage::setTimings({0ms, 0ms, 0ms});
    TeamApp::SetUp();
  }
  void TearDown() override {
    UserAccessPage::setTimings({});
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
    TeamApp::TearDown();
  }
};

// A write the backend refuses for good: the backup ends incomplete with one refusal.
TEST_F(UserAccessSyncOutcome, AnIncompleteBackupSaysSoInTheLanguageShown) {
  UserEntity member;
  member.userId = newUuid();
  member.role = UserRole::manager;
  app.push("/user-access", member);
  ASSERT_TRUE(app.settle());
  auto* page = app.page<UserAccessPage>();
  ASSERT_NE(page, nullptr);
  // Only POST is refused, so reads of the same path still work. The 400 carries PostgreSQL's code
  // for a null in a required column, an error that sending the same row again would not cure; -1
  // keeps the fault for all four rounds.
  app.backend().backend().addFault({"/rest/v1/properties", "POST", {}, local::FaultRule::Action::respond, 400,
                                    R"({"code":"23502","message":"null value in column","details":null,"hint":null})", -1});
  for (const auto locale : {AppLocale::en, AppLocale::am}) {
    for (const bool light : {true, false}) {
      runTask(LocaleController::instance().switchLocale(locale));
      applyTheme(*qApp, light);
      drainEvents();
      // Each round adds a room with a new id, so there is a fresh write for the backend to refuse.
      Property room;
      room.propertyId = newUuid();
      room.userId = app.landlord().userId;
      room.propertyName = "Room 1";
      room.propertyType = PropertyType::room;
      ASSERT_TRUE(runTask(app.registry().get<DataRepository>()->upsert(room)).ok());
      // A new collector for each round, set up before the sync starts: a toast from the round
      // before cannot satisfy the check.
      ShownToasts toasts;
      app.providers().get<SyncBloc>()->add(SyncRequested{});
      ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<SyncFailed>(app.providers().get<SyncBloc>()->state()); }, 15000));
      // Copied out of the bloc, because its state may change while the event loop runs below.
      const auto failed = std::get<SyncFailed>(app.providers().get<SyncBloc>()->state());
      EXPECT_EQ(failed.kind, SyncOutcome::incomplete);
      const QString expected = syncFailureText(failed.kind, failed.total, failed.queued, failed.refused);
      ASSERT_TRUE(app.waitFor([&] { return toasts.contains(expected, ToastKind::error); })) << expected.toStdString();
      // Animations are brought to rest first, so the picture does not catch the toast halfway in.
      settleAnimations(page->window());
      const QString name = QString("user-access-sync-incomplete-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
      EXPECT_FALSE(renderToPng(page->window(), name, pageBackgroundColor(), 1.0).isNull());
      // Closed here so that it is not still on screen when the next round is rendered.
      dismissActiveToast();
    }
  }
  app.backend().backend().clearFaults();
}

}  // namespace
}  // namespace tenvora::test
