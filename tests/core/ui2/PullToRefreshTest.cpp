#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "core/ui/widgets/PullToRefresh.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class PullToRefreshTest : public UiFixture {};

void drag(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

void wheelUp(QWidget* w, int notches) {
  for (int i = 0; i < notches; ++i) {
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton, {},
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }
}

TEST_F(PullToRefreshTest, PullsOnceForADragDownOrThreeWheelNotchesAtTheTop) {
  struct Case {
    const char* what;
    bool atTop;
    std::function<void(QWidget*)> gesture;
    int pulls;
  };
  const Case cases[] = {
      {"a drag past the distance", true, [](QWidget* w) { drag(w, {50, 10}, {50, 10 + PullToRefresh::kPullDistance + 5}); }, 1},
      {"a short drag", true, [](QWidget* w) { drag(w, {50, 10}, {50, PullToRefresh::kPullDistance - 5}); }, 0},
      {"a sideways drag", true, [](QWidget* w) { drag(w, {0, 10}, {190, 110}); }, 0},
      {"a drag away from the top", false, [](QWidget* w) { drag(w, {50, 10}, {50, 150}); }, 0},
      {"three notches", true, [](QWidget* w) { wheelUp(w, 3); }, 1},
      {"two notches", true, [](QWidget* w) { wheelUp(w, 2); }, 0},
      {"three notches away from the top", false, [](QWidget* w) { wheelUp(w, 3); }, 0},
  };
  for (const Case& c : cases) {
    QWidget area;
    area.resize(200, 300);
    int pulls = 0;
    PullToRefresh pull([&] { return c.atTop; }, [&] { ++pulls; });
    pull.watch(&area);
    show(area);
    c.gesture(&area);
    EXPECT_EQ(pulls, c.pulls) << c.what;
  }
}

// A page whose "at top" question reads its own scroll area: the events its widgets get while they are
// destroyed must not ask it (the sanitizer caught a call into a half-destroyed page).
TEST_F(PullToRefreshTest, DestroyingTheWatchedWidgetsAsksNothing) {
  int asked = 0;
  auto* page = new QWidget;
  auto* scroll = new QScrollArea(page);
  auto* pull = new PullToRefresh(
      [&asked, scroll] {
        ++asked;
        return scroll->verticalScrollBar()->value() == 0;
      },
      [] {}, page);
  pull->watch(scroll->viewport());
  show(*page);
  asked = 0;
  delete page;
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace tenvora::test
