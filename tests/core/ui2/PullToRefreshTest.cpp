#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/RefreshIndicator.h"
#include "core/ui/widgets/ReloadWait.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class PullToRefreshTest : public UiFixture {};

void press(QWidget* w, QPoint at) { QTest::mousePress(w, Qt::LeftButton, {}, at); }
void move(QWidget* w, QPoint to) {
  // QTest::mouseMove sends no button state; a drag's moves carry the held button.
  QMouseEvent e(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &e);
}
void release(QWidget* w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, {}, at); }
void drag(QWidget* w, QPoint from, QPoint to) {
  press(w, from);
  move(w, to);
  release(w, to);
}

void wheelUp(QWidget* w, int notches) {
  for (int i = 0; i < notches; ++i) {
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton, {},
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }
}

// An action whose reload answers when the test says so.
struct Reload {
  int runs = 0;
  std::function<void()> answer;
  std::unique_ptr<QObject> scope = std::make_unique<QObject>();  // goes first: its waits reset `answer`
  PullToRefresh::Action action() {
    return [this]() -> QCoro::Task<> {
      ++runs;
      QPointer<ReloadWait> wait = new ReloadWait(scope.get(), [this](std::function<void()> answered) {
        answer = std::move(answered);
        return Subscription([this] { answer = nullptr; });
      });
      co_await ReloadWait::untilAnswered(wait);
    };
  }
};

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
    auto* pull = new PullToRefresh([&] { return c.atTop; }, [&]() -> QCoro::Task<> {
      ++pulls;
      co_return;
    }, &area);
    pull->watch(&area);
    show(area);
    c.gesture(&area);
    EXPECT_EQ(pulls, c.pulls) << c.what;
    EXPECT_FALSE(pull->refreshing()) << c.what;
    EXPECT_FALSE(pull->indicator()->isVisible()) << c.what;
  }
}

// The arrow follows the drag; past the distance the spinner rests 40 below the top until the reload
// answers, and pulls, wheels and F5 meanwhile start nothing.
TEST_F(PullToRefreshTest, TheIndicatorFollowsTheDragThenSpinsUntilTheReloadAnswers) {
  QWidget area;
  area.resize(420, 300);
  Reload reload;
  auto* pull = new PullToRefresh([] { return true; }, reload.action(), &area);
  pull->watch(&area);
  show(area);
  RefreshIndicator* indicator = pull->indicator();

  press(&area, {200, 10});
  move(&area, {200, 10 + PullToRefresh::kPullDistance / 2});
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_DOUBLE_EQ(indicator->pull(), 0.5);
  EXPECT_LT(indicator->y(), RefreshIndicator::kRestOffset);
  EXPECT_EQ(indicator->x() + indicator->width() / 2, area.width() / 2);
  renderToPng(&area, "pull-mid-drag-light", Qt::white, 1.0);
  move(&area, {200, 10 + 2 * PullToRefresh::kPullDistance});
  EXPECT_DOUBLE_EQ(indicator->pull(), 1.0);
  release(&area, {200, 10 + 2 * PullToRefresh::kPullDistance});

  EXPECT_EQ(reload.runs, 1);
  EXPECT_TRUE(pull->refreshing());
  EXPECT_TRUE(indicator->refreshing());
  EXPECT_EQ(indicator->y(), RefreshIndicator::kRestOffset);
  EXPECT_EQ(indicator->spin()->state(), QAbstractAnimation::Running);
  indicator->spin()->setCurrentTime(RefreshIndicator::kSpinMs / 4);
  EXPECT_DOUBLE_EQ(indicator->spin()->currentValue().toDouble(), 90.0);
  renderToPng(&area, "pull-spinning-light", Qt::white, 1.0);

  drag(&area, {200, 10}, {200, 200});
  wheelUp(&area, 3);
  EXPECT_FALSE(pull->refresh());
  EXPECT_EQ(reload.runs, 1);

  ASSERT_TRUE(reload.answer);
  reload.answer();
  drainEvents();
  EXPECT_FALSE(pull->refreshing());
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_EQ(indicator->spin()->state(), QAbstractAnimation::Stopped);
  EXPECT_TRUE(pull->refresh());
  EXPECT_EQ(reload.runs, 2);
}

// A reload that never answers (its page closed mid-pull, a lost request) ends at the bound, and its late
// answer then changes nothing; a wait whose page goes ends with it.
TEST_F(PullToRefreshTest, TheBoundEndsARefreshThatNeverSettlesAndAWaitEndsWithItsPage) {
  QWidget area;
  area.resize(300, 300);
  Reload reload;
  auto* pull = new PullToRefresh([] { return true; }, reload.action(), &area);
  show(area);
  ASSERT_TRUE(pull->refresh());
  EXPECT_EQ(pull->boundTimer().interval(), int(std::chrono::milliseconds(PullToRefresh::kRefreshBound).count()));
  EXPECT_TRUE(pull->boundTimer().isActive());
  pull->onBoundElapsed();
  EXPECT_FALSE(pull->refreshing());
  EXPECT_FALSE(pull->indicator()->isVisible());
  ASSERT_TRUE(pull->refresh());
  EXPECT_EQ(reload.runs, 2);

  // The first reload's page goes: its wait ends, and the running refresh is the second one's to end.
  bool ended = false;
  auto scope = std::make_unique<QObject>();
  QPointer<ReloadWait> wait = new ReloadWait(scope.get(), [](std::function<void()>) { return Subscription(); });
  QCoro::connect(ReloadWait::untilAnswered(wait), &area, [&] { ended = true; });
  EXPECT_FALSE(ended);
  scope.reset();
  drainEvents();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(pull->refreshing());
  reload.answer();
  drainEvents();
  EXPECT_FALSE(pull->refreshing());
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
      []() -> QCoro::Task<> { co_return; }, page);
  pull->watch(scroll->viewport());
  show(*page);
  asked = 0;
  delete page;
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace tenvora::test
