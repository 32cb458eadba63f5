/*
 * Lets a test run a save task against a real window and dialogs while the clock, the opener and
 * the home folder are replaced. SetUp swaps the global report services and TearDown puts them
 * back. A test passes its task to start, which returns a slot that stays empty while the task
 * waits, then answers dialogs with pressAction until the slot is filled.
 */
#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/theme/AppTheme.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/reports/presentation/ReportServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {

// Notes each path instead of launching anything; answer is the result of both calls.
class RecordingOpener final : public ExportedFileOpener {
 public:
  bool openFile(const QString& path) override {
    opened << path;
    return answer;
  }
  bool revealInFolder(const QString& path) override {
    revealed << path;
    return answer;
  }
  QStringList opened, revealed;
  bool answer = true;
};

// A window to save from, a temp product folder, a fake clock and a recording opener.
class ReportUiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp, true);
    saved_ = reportServices();
    reportServices().clock = clock;
    reportServices().opener = opener;
    window = new QWidget;
    window->resize(480, 760);
    // Qt treats the window as shown without putting it on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    while (ModalRoute* route = ModalRoute::topmost()) {
      route->closeWith({});
      // A closed route may go only once events are handled; without this the loop could meet the
      // same one again.
      drainEvents();
    }
    dismissActiveToast();
    delete window;
    drainEvents();
    reportServices() = saved_;
  }
  template <class T>
  static std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
    auto slot = std::make_shared<std::optional<T>>();
    // Task and slot are parameters because a coroutine keeps those in its own frame. Captures
    // would live in the lambda, which is gone when start returns.
    auto wrapper = [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
      out->emplace(co_await std::move(inner));
    };
    QCoro::connect(wrapper(std::move(task), slot), qApp, [] {});
    drainEvents();
    return slot;
  }
  static AppDialog* topDialog() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? qobject_cast<AppDialog*>(route->content()) : nullptr;
  }
  // A failed ASSERT leaves only this helper; the calling test runs on.
  static void pressAction(int index) {
    AppDialog* dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_LT(index, dialog->actionButtons().size());
    QTest::mouseClick(dialog->actionButtons()[index], Qt::LeftButton);
    drainEvents();
  }

  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2025, 1, 31, 9));
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  QWidget* window = nullptr;

 private:
  ReportServices saved_;
};

}  // namespace tenvora::test
