#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/images/WidgetSnapshot.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

// Half painted in a colour, half left to the window background, with a child on top.
class Patch : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), QColor(200, 40, 90));
  }
};

class WidgetSnapshotTest : public UiFixture {};

TEST_F(WidgetSnapshotTest, HoldsTheSamePixelsAsAGrab) {
  for (const QSize size : {QSize(1100, 760), QSize(37, 5)}) {
    Patch patch;
    auto* label = new QLabel("Ledger", &patch);
    label->move(size.width() / 2, 0);
    patch.resize(size);
    const QImage snapshot = widgetSnapshot(&patch);
    ASSERT_EQ(snapshot.size(), size);
    const QImage grabbed = patch.grab().toImage().convertToFormat(snapshot.format());
    EXPECT_EQ(snapshot, grabbed) << size.width();
    EXPECT_EQ(snapshot.pixelColor(0, 0), QColor(200, 40, 90));
  }
}

TEST_F(WidgetSnapshotTest, AnEmptyWidgetGivesNoPicture) {
  QWidget empty;
  empty.resize(0, 10);
  EXPECT_TRUE(widgetSnapshot(&empty).isNull());
  EXPECT_TRUE(widgetSnapshot(nullptr).isNull());
}

}  // namespace
}  // namespace tenvora::test
