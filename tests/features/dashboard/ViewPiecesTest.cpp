/*
 * Tests small view widgets on their own, with no page or store behind them: an animation that
 * rests after one pass, a thumbnail placeholder whose layers depend on its path and flags, and two
 * money texts that start as dots and change when an asynchronous formatter answers. The widgets
 * are built directly in each test. What arrives through the event loop is awaited with waitUntil
 * or drainEvents before it is checked, while the state before the answer is read straight after
 * construction.
 */
#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/UnresolvedExpenseBadge.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/images/ThumbnailPlaceholder.h"
#include "core/ui/stats/OverstayFeeText.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "tests/support/EventLoop.h"

namespace tenvora {
namespace {

// Answers after one turn of the event loop, as a conversion does.
FormatMoney answering(QString text) {
  // The text lives in the lambda object and is read after the suspension, so whoever holds the
  // formatter has to keep it until the answer is in.
  return [text](double) -> QCoro::Task<QString> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return text;
  };
}

TEST(LedgerViewsTest, TheEmptyLedgerAnimationPlaysOnceAndRests) {
  LedgerEmptyView empty;
  ASSERT_TRUE(empty.animation()->isLoaded());
  EXPECT_TRUE(empty.animation()->playsOnce());
  empty.show();
  // Jumping to the last frame and advancing by hand reaches the end without waiting for the frame
  // timer; an animation that loops would leave that frame here.
  empty.animation()->showFrame(empty.animation()->frameCount() - 1);
  empty.animation()->advance();
  EXPECT_EQ(empty.animation()->currentFrame(), empty.animation()->frameCount() - 1) << "rests on its last frame";
  EXPECT_FALSE(empty.animation()->frameTimer()->isActive());
}

TEST(ThumbnailPlaceholderTest, PictureKindFollowsTheEndingInAnyCase) {
  struct Case {
    std::optional<QString> path;
    bool showPicture;
    bool picture;    // a picture layer is drawn
    // The replacement is recognised by its maximum size of 0 by 0.
    bool emptyBox;   // it is the empty replacement
  } cases[] = {{"assets/images/missing.SVG", true, true, false},
               {"assets/images/missing.JPG", true, true, true},
               {"assets/images/missing.gif", true, true, false},
               {"assets/images/product-placeholder.svg", false, false, false},
               {QString(), true, false, false}};
  for (const auto& c : cases) {
    ThumbnailPlaceholder view({.picturePath = c.path, .showPicture = c.showPicture});
    view.resize(92, 92);
    ASSERT_EQ(view.pictureLayer() != nullptr, c.picture) << c.path.value_or("").toStdString();
    if (c.picture) { EXPECT_EQ(view.pictureLayer()->maximumSize() == QSize(0, 0), c.emptyBox); }
    EXPECT_EQ(view.iconLayer(), nullptr);
  }
  ThumbnailPlaceholder icon({.color = QColor(Qt::red), .icon = icons::people()});
  ASSERT_NE(icon.iconLayer(), nullptr);
  // Opaque red and a blue with alpha 25 of 255, about 0.1, both end at 0.25: the icon sets its own
  // alpha and does not multiply the given one, which would give about 0.025.
  EXPECT_NEAR(icon.iconColor().alphaF(), 0.25, 0.01);
  ThumbnailPlaceholder faint({.color = QColor(0, 0, 255, 25), .icon = icons::people()});
  EXPECT_NEAR(faint.iconColor().alphaF(), 0.25, 0.01);

  // Inside a thumbnail it fills the whole box, not a centred icon-sized square.
  CraftedThumbnail box({.width = 180, .height = 120, .placeholder = new ThumbnailPlaceholder({.icon = icons::people()})});
  box.resize(180, 120);
  box.show();
  test::drainEvents();
  ASSERT_EQ(box.shown(), CraftedThumbnail::Shown::placeholder);
  EXPECT_EQ(box.findChild<ThumbnailPlaceholder*>()->geometry(), QRect(0, 0, 180, 120));
}

TEST(MoneyPiecesTest, BadgeAndFeeReadDotsUntilTheTextArrives) {
  UnresolvedExpenseBadge badge(0, 0, answering("0 Br"));
  EXPECT_EQ(badge.amountText(), "...");
  EXPECT_EQ(badge.countText(), "0");
  ASSERT_TRUE(test::waitUntil([&] { return badge.amountText() == "0 Br"; }));

  OverstayFeeText failed(1234.5, answering("---"));
  EXPECT_EQ(failed.feeText(), "...");
  ASSERT_TRUE(test::waitUntil([&] { return failed.feeText() == "---"; }));
  OverstayFeeText empty(10, answering(""));
  // No change of text can be awaited here, so the loop is drained to let the empty answer arrive
  // first.
  test::drainEvents();
  EXPECT_EQ(empty.feeText(), "...") << "an empty text keeps the dots";
}

}  // namespace
}  // namespace tenvora
