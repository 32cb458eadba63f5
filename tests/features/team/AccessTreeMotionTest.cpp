/*
 * Checks the access tree's two row animations, the turning chevron and the filling box, by
 * stepping them by hand. Taps and new access states go into the tree, which starts the animations;
 * the test then sets their time and reads angle and fill from the motion object. The same run is
 * done in both layout directions.
 */
#include <gtest/gtest.h>

#include "core/ui/icons/UiIcon.h"
#include "features/team/presentation/TeamAccessState.h"
#include "features/team/presentation/widgets/AccessRowMotion.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/team/presentation/widgets/PropertyAccessTree.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora {
namespace {

PropertyModel accessNode(const std::string& id, const std::string& type, std::optional<std::string> parent = {}) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = id;
  p.propertyType = type;
  p.parentId = std::move(parent);
  return p;
}

TEST(AccessTreeMotion, TheChevronTurnsAQuarterAndTheBoxFillsIn200MsMirroredRightToLeft) {
  for (const bool rightToLeft : {false, true}) {
    PropertyAccessTree tree({accessNode("site", "site"), accessNode("b1", "building", "site"), accessNode("b2", "building", "site")},
                            "member", nullptr);
    tree.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    tree.resize(420, 300);
    tree.show();
    // The first state, without grants, is the baseline that later changes animate from.
    tree.applyState(UserAccessLoaded{{}, "member"});
    test::drainEvents();
    AccessRowMotion* motion = tree.motion();
    // Kept across later states, so it relies on the model not rebuilding its rows when grants
    // change.
    const QModelIndex site = tree.accessModel()->indexOf("site");

    tree.tapRow("site");
    ASSERT_TRUE(tree.isExpanded(site));
    QVariantAnimation* turn = motion->chevronTurn("site");
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->duration(), 200);
    // Setting the time directly makes the midpoint exact without waiting, and no events run
    // between this and the reading.
    turn->setCurrentTime(100);
    const qreal midway = motion->chevronAngle("site", true);
    // Only bounds are checked halfway, so the test does not depend on the easing curve.
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 90);
    if (rightToLeft) tree.grab().save(test::renderFolder() + "/access_tree_chevron_rtl_midway.png");
    turn->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(motion->chevronAngle("site", true), 90);

    // A grant below fills the building's box; once collapsed, the site's box turns partial.
    tree.applyState(UserAccessLoaded{{"b1"}, "member"});
    QVariantAnimation* fill = motion->boxChange("b1");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->duration(), 200);
    fill->setCurrentTime(100);
    EXPECT_GT(motion->boxFill("b1", 1.0), 0.0);
    EXPECT_LT(motion->boxFill("b1", 1.0), 1.0);
    fill->setCurrentTime(200);
    // The second argument is the fill the box comes to rest at, which is what a finished animation
    // returns.
    EXPECT_DOUBLE_EQ(motion->boxFill("b1", 1.0), 1.0);
    EXPECT_EQ(motion->boxChange("b2"), nullptr) << "an unchanged box does not move";

    tree.tapRow("site");
    ASSERT_FALSE(tree.isExpanded(site));
    // Fetched again, because the second tap may have started a new animation in place of the
    // earlier one.
    motion->chevronTurn("site")->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(motion->chevronAngle("site", false), 0);
    ASSERT_NE(motion->boxChange("site"), nullptr);
    motion->boxChange("site")->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(motion->boxFill("site", 0.6), 0.6);
  }
}

}  // namespace
}  // namespace tenvora
