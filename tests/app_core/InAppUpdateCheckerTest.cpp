/*
 * Checks when the update dialog appears and what closes it, using a fixed version row and a chosen
 * running build. With a dialog open the check stays pending, so a test starts it, drains the
 * events, acts on the topmost route and only then runs the task to its end.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/version/presentation/InAppUpdateChecker.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// A repository that always answers with the row it was given.
class OneRow final : public AppVersionRepository {
 public:
  explicit OneRow(AppVersion row) : row_(std::move(row)) {}
  QCoro::Task<Result<AppVersion>> getLatestVersion() override {
    const Result<AppVersion> copy = row_;
    co_return copy;
  }

 private:
  AppVersion row_;
};

std::shared_ptr<CheckAppVersionUseCase> checkFor(std::int64_t build) {
  // The running build decides the outcome: 45 is below 50 and forces the update, 57 lies between
  // 50 and 60 and makes it optional, and 70 needs none.
  const AppVersion row{"windows", 60, "2.0.0", 50, false, false, std::nullopt, std::nullopt};
  return std::make_shared<CheckAppVersionUseCase>(
      std::make_shared<OneRow>(row), [build] { return Result<RunningBuild>(RunningBuild{"1.0.0", std::to_string(build)}); });
}

}  // namespace

TEST(InAppUpdateChecker, AForcedUpdateShowsADialogThatOnlyItsButtonsClose) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  InAppUpdateChecker checker(checkFor(45));
  auto running = checker.check(&window);
  test::drainEvents();
  auto* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  auto* dialog = qobject_cast<AppDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);

  QTest::keyClick(route, Qt::Key_Escape);
  test::drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), route);  // forced: Escape does not close it

  // The cancel button closes even a forced dialog.
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton, {}, dialog->cancelButton()->rect().center());
  test::drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  // The task is finished while the window and the checker it uses still exist.
  test::runTask(std::move(running));
}

TEST(InAppUpdateChecker, UpToDateOrAGoneContextShowsNothing) {
  QWidget window;
  window.show();
  InAppUpdateChecker upToDate(checkFor(70));
  test::runTask(upToDate.check(&window));
  EXPECT_EQ(ModalRoute::topmost(), nullptr);

  // Build 57 would show a dialog in a window, so here only the null context prevents it.
  InAppUpdateChecker optional(checkFor(57));
  test::runTask(optional.check(nullptr));
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
}

TEST(InAppUpdateChecker, AnOptionalUpdateCanBeDismissed) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  InAppUpdateChecker checker(checkFor(57));
  auto running = checker.check(&window);
  test::drainEvents();
  auto* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  // The same key that a forced dialog ignores closes this one.
  QTest::keyClick(route, Qt::Key_Escape);
  test::drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  test::runTask(std::move(running));
}
