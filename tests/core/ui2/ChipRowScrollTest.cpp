#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/ui/widgets/ChipRowScroll.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class ChipRowScrollTest : public UiFixture {};

// Through the viewport, where the pointer's wheel arrives.
bool wheel(ChipRowScroll* row, QPoint angle) {
  QWidget* w = row->viewport();
  QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), {}, angle, Qt::NoButton, {}, Qt::NoScrollPhase,
                false);
  QCoreApplication::sendEvent(w, &e);
  return e.isAccepted();
}

// Six chips of 100 in a row 300 wide: either wheel direction moves the row, the fades mark the hidden
// ends, and a wheel at an end (or a row that fits) is left to the page beneath.
TEST_F(ChipRowScrollTest, EitherWheelScrollsTheRowFadingAtEachHiddenEnd) {
  for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    ChipRowScroll row(QColor(Qt::white));
    row.setLayoutDirection(direction);
    auto* chips = new QWidget;
    auto* layout = new QHBoxLayout(chips);
    for (int i = 0; i < 6; ++i) {
      auto* chip = new QWidget;
      chip->setFixedSize(100, 30);
      layout->addWidget(chip);
    }
    row.setWidget(chips);
    row.resize(300, 44);
    row.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = row.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_FALSE(row.fadesAtStart());
    EXPECT_TRUE(row.fadesAtEnd());
    EXPECT_FALSE(wheel(&row, {0, 120}));  // at the start, a turn towards the start goes to the page
    EXPECT_TRUE(wheel(&row, {0, -120}));  // a plain wheel turn down
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(row.fadesAtStart());
    const int afterWheel = bar->value();
    EXPECT_TRUE(wheel(&row, {-120, 0}));  // a sideways swipe
    EXPECT_GT(bar->value(), afterWheel);
    for (int i = 0; i < 20; ++i) wheel(&row, {0, -120});
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(row.fadesAtEnd());
    EXPECT_FALSE(wheel(&row, {0, -120}));
  }
  ChipRowScroll fits(QColor(Qt::white));
  auto* one = new QWidget;
  one->setFixedSize(100, 30);
  fits.setWidget(one);
  fits.resize(300, 44);
  fits.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(fits.fadesAtStart());
  EXPECT_FALSE(fits.fadesAtEnd());
  EXPECT_FALSE(wheel(&fits, {0, -120}));
}

}  // namespace
}  // namespace tenvora::test
