#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/routes/ModalRoute.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// A shown window on the offscreen platform, the light theme, English, and a fake clock at a fixed local noon.
class WidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    applyTheme(*qApp, true);
    clock->set(DateTime::local(2026, 3, 10, 12, 0));
    setMessageClock(clock);
    window.resize(700, 1000);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
  }
  void TearDown() override {
    closeRoutes();
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }

 public:
  static void closeRoutes() {
    while (ModalRoute* route = ModalRoute::topmost()) {
      route->closeWith({});
      drainEvents();
    }
    drainEvents();
  }
  template <class T>
  static T* topContent() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<T*>() : nullptr;
  }
  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    drainEvents();
  }

 protected:
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  QWidget window;
};

}  // namespace tenvora::test
