#pragma once
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/theme/AppTheme.h"
#include "core/ui/motion/EntranceAnimation.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {

// Installs the light theme and the fonts; shows widgets off screen.
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override { applyTheme(*qApp, true); }
  void TearDown() override { drainEvents(); }
  static void show(QWidget& widget) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QCoreApplication::processEvents();
  }
};

}  // namespace tenvora::test
