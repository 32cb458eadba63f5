/*
 * Checks the stat card, count badge and menu tile by building each from its options struct or
 * values, showing it off screen, and reading back its texts, colours and state. Pointer entry is
 * simulated with direct events and clicks go through QTest, so no real cursor is involved.
 * Animations are either settled by a helper or read at the very start of their run, which keeps
 * the checks independent of elapsed time.
 */
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/stats/CountBadge.h"
#include "core/ui/stats/MenuTile.h"
#include "core/ui/stats/StatCard.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/SmallSpinner.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class StatsTest : public test::UiFixture {
 protected:
  // sendEvent delivers synchronously, so hover state can be asserted on the next line without
  // running the event loop.
  static void hover(QWidget& w, bool in) {
    if (in) {
      QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), w.mapToGlobal(QPointF(10, 10)));
      QCoreApplication::sendEvent(&w, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(&w, &leave);
    }
  }
  // Collects nested views too, in child order. Callers compare the whole list, so an extra,
  // missing or reordered TextView fails the test.
  static QStringList texts(QWidget& w) {
    QStringList list;
    for (auto* t : w.findChildren<TextView*>()) list << t->text();
    return list;
  }
  const StatItem rooms{.title = "Rooms", .description = "Rooms you manage", .icon = icons::room(),
                       .accentColor = QColor(0x4CAF50)};
};

TEST_F(StatsTest, StatCardWithoutTitleOrItemKeepsCaptionRuleAndValue) {
  StatCard card({.value = "12"});
  show(card);
  // With neither title nor item, the caption view still exists and holds an empty string; it is
  // not left out.
  EXPECT_EQ(texts(card), (QStringList{"", "12"}));
  EXPECT_FALSE(card.showsIconBox());
  EXPECT_EQ(card.accent(), theme().onSurface);
}

TEST_F(StatsTest, StatCardTooltipFallsBackAndIsOmittedWhenBlank) {
  // The order of preference is item description, then title, then value. The item's description
  // wins here even though a title is given. In the last case both strings hold only spaces, which
  // counts as blank.
  EXPECT_EQ(StatCard({.item = rooms, .title = QString("Units"), .value = "3"}).toolTip(), "Rooms you manage");
  EXPECT_EQ(StatCard({.title = QString("Units"), .value = "3"}).toolTip(), "Units");
  EXPECT_EQ(StatCard({.value = "3"}).toolTip(), "3");
  EXPECT_TRUE(StatCard({.title = QString("  "), .value = " "}).toolTip().isEmpty());
}

TEST_F(StatsTest, LoadingStatCardKeepsItsIconBoxAndShowsTheSpinnerInTheAccent) {
  StatCard card({.item = rooms, .value = "3", .isLoading = true});
  show(card);
  EXPECT_TRUE(card.showsIconBox());
  auto* spinner = card.findChild<SmallSpinner*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->currentColor(), QColor(0x4CAF50));
  // While loading, caption and value have no TextView at all, rather than hidden ones, since
  // hidden children would still be found.
  EXPECT_TRUE(texts(card).isEmpty());
  card.setLoading(false);
  // No events are processed after setLoading(false), so the spinner must have left the child tree
  // by the time that call returns.
  EXPECT_EQ(card.findChild<SmallSpinner*>(), nullptr);
  EXPECT_EQ(texts(card), (QStringList{"Rooms", "3"}));
}

TEST_F(StatsTest, CountBadgeReplaysItsEntranceOnlyForANewValue) {
  CountBadge badge(rooms, "4");
  show(badge);
  test::settleAnimations(&badge);
  // Setting "4" again must leave the finished entrance at 1.0, while "5" restarts it, so progress
  // is read close to 0 before any time passes.
  badge.setValue("4");
  EXPECT_DOUBLE_EQ(badge.entrance()->progress(), 1.0);
  badge.setValue("5");
  EXPECT_LT(badge.entrance()->progress(), 0.01);
}

TEST_F(StatsTest, DisabledMenuTileUnderThePointer) {
  int taps = 0;
  MenuTile tile({.icon = icons::tune(), .activeIcon = icons::home(), .title = "Settings",
                 .onTap = [&] { ++taps; }, .enabled = false});
  show(tile);
  // A disabled tile still tracks the pointer: it swaps to the active icon and the heavier title,
  // but keeps the disabled colours, hides the chevron and ignores the click.
  hover(tile, true);
  EXPECT_TRUE(tile.hovered());
  EXPECT_EQ(tile.contentColor(), theme().disabled);
  EXPECT_EQ(tile.iconBoxColor(), mutedFillColor());
  EXPECT_FALSE(tile.showsChevron());
  EXPECT_EQ(tile.shownIcon(), icons::home());
  EXPECT_EQ(tile.titleWeight(), 900);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.rect().center());
  EXPECT_EQ(taps, 0);
}

TEST_F(StatsTest, EnabledMenuTileHoverAndTap) {
  int taps = 0;
  MenuTile tile({.icon = icons::tune(), .activeIcon = icons::home(), .title = "Settings", .onTap = [&] { ++taps; }});
  show(tile);
  EXPECT_EQ(tile.contentColor(), theme().onSurface);
  EXPECT_FALSE(tile.showsChevron());
  hover(tile, true);
  EXPECT_EQ(tile.contentColor(), theme().primary);
  EXPECT_EQ(tile.iconBoxColor(), withOpacity(theme().primary, 0.1));
  EXPECT_TRUE(tile.showsChevron());
  // Leaving brings the title back to weight 600, and the click that follows still counts, so a tap
  // does not depend on the tile being hovered.
  hover(tile, false);
  EXPECT_EQ(tile.titleWeight(), 600);
  QTest::mouseClick(&tile, Qt::LeftButton, {}, tile.rect().center());
  EXPECT_EQ(taps, 1);
}

TEST_F(StatsTest, LoadingMenuTilePlaysTheAnimation) {
  MenuTile tile({.icon = icons::tune(), .title = "Backup", .isLoading = true});
  show(tile);
  LoadingAnimation* animation = tile.loadingAnimation();
  ASSERT_TRUE(animation->isLoaded());
  EXPECT_TRUE(animation->isVisible());
  EXPECT_GT(animation->frameCount(), 1);
  // Ending on frame 1 requires the animation to be at frame 0 here, so merely showing the tile
  // must not have advanced it.
  animation->showFrame(animation->currentFrame() + 1);
  EXPECT_EQ(animation->currentFrame(), 1);
  // Of the 1600 pixels in a 40 by 40 render, more than 50 must have some opacity, which rules out
  // a blank frame.
  const QImage frame = animation->renderFrame(10, QSize(40, 40));
  int painted = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) painted += qAlpha(frame.pixel(x, y)) > 0;
  EXPECT_GT(painted, 50);
}

}  // namespace
}  // namespace tenvora
