#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/ui/text/TextView.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/TourHost.h"
#include "core/ui/tour/TourTarget.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

// A root with its tour host, and a page of three buttons, the last one far down its scroll area.
struct TourScene {
  QWidget root;
  TourHost* host = new TourHost(&root);
  QWidget* page = new QWidget(&root);
  QScrollArea* scroll = new QScrollArea(page);
  QPushButton* first = new QPushButton("First");
  QPushButton* second = new QPushButton("Second");
  QPushButton* far = new QPushButton("Far");
  TourScene() {
    root.resize(400, 500);
    page->resize(400, 500);
    scroll->resize(400, 500);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(first);
    column->addWidget(second);
    column->addSpacing(1500);
    column->addWidget(far);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    TourTarget::mark(first, "first", UiString::plain("The first one"), 8);
    TourTarget::mark(second, "second", UiString::plain("The second one"));
    TourTarget::mark(far, "far", UiString::plain("Far down"));
  }
};

class TourHostTest : public UiFixture {};

// Steps go in order, skipping a key with no shown target; Return and a click move on; the cut-out is the
// target's shape; a target out of view is scrolled in over the scroll-in time.
TEST_F(TourHostTest, StepsRunInOrderSkipAbsentTargetsAndScrollTheFarOneIn) {
  TourScene s;
  show(s.root);
  QSignalSpy steps(s.host, &TourHost::stepShown);
  EXPECT_FALSE(startTour(s.page, {"missing"}));

  ASSERT_TRUE(startTour(s.page, {"first", "missing", "second", "far"}));
  EXPECT_TRUE(s.host->isVisible());
  EXPECT_EQ(s.host->currentKey(), "first");
  EXPECT_EQ(s.host->textView()->text(), "The first one");
  const QRect hole = s.host->holeRect();
  EXPECT_TRUE(hole.contains(QRect(s.first->mapTo(&s.root, QPoint(0, 0)), s.first->size())));
  renderToPng(&s.root, "tour-step-unit-light", Qt::white, 1.0);

  EXPECT_FALSE(startTour(s.page, {"second"}));  // one tour at a time
  QTest::keyClick(s.host, Qt::Key_Return);
  EXPECT_EQ(s.host->currentKey(), "second");
  QTest::mouseClick(s.host, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(s.host->currentKey(), "far");
  QVariantAnimation* scroll = s.host->scrollAnimation();
  ASSERT_EQ(scroll->state(), QAbstractAnimation::Running);
  EXPECT_EQ(scroll->duration(), TourHost::kScrollInMs);
  scroll->setCurrentTime(TourHost::kScrollInMs);
  const QRect farInView(s.far->mapTo(s.scroll->viewport(), QPoint(0, 0)), s.far->size());
  EXPECT_TRUE(s.scroll->viewport()->rect().contains(farInView));
  EXPECT_GT(s.scroll->verticalScrollBar()->value(), 0);
  QTest::keyClick(s.host, Qt::Key_Return);
  EXPECT_FALSE(s.host->running());
  EXPECT_FALSE(s.host->isVisible());
  EXPECT_EQ(steps.count(), 3);
}

// Escape ends a tour, and so does its page going or hiding; without a host nothing starts.
TEST_F(TourHostTest, EscapeThePagesEndOrNoHostEndsOrRefusesTheTour) {
  {
    TourScene s;
    show(s.root);
    ASSERT_TRUE(startTour(s.page, {"first", "second"}));
    QTest::keyClick(s.host, Qt::Key_Escape);
    EXPECT_FALSE(s.host->running());
    ASSERT_TRUE(startTour(s.page, {"first", "second"}));
    s.page->hide();
    EXPECT_FALSE(s.host->running());
    s.page->show();
    ASSERT_TRUE(startTour(s.page, {"first", "second"}));
    QSignalSpy finished(s.host, &TourHost::finished);
    delete s.page;
    EXPECT_FALSE(s.host->running());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(s.host->isVisible());
  }
  QWidget lonely;
  auto* button = new QPushButton("Alone", &lonely);
  TourTarget::mark(button, "alone", UiString::plain("Alone"));
  show(lonely);
  EXPECT_EQ(tourHostOf(button), nullptr);
  EXPECT_FALSE(startTour(&lonely, {"alone"}));
}

}  // namespace
}  // namespace tenvora::test
