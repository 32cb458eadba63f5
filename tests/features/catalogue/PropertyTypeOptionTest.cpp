/*
 * Takes one property type tile through hover, click and selection and checks the colours and the
 * check mark at each step. The tile only reports a tap; selecting it is up to its owner.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeOption.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

TEST(PropertyTypeOption, HoverAndSelectionLooksAndTapLeavesTheChoiceToTheForm) {
  int taps = 0;
  PropertyTypeOption tile({.icon = icons::building(), .typeKey = "building", .label = "Building", .onTap = [&] { ++taps; }});
  tile.resize(200, 56);
  tile.show();
  EXPECT_FALSE(tile.isActive());
  EXPECT_EQ(tile.borderColor(), QColor(Qt::transparent));
  EXPECT_EQ(tile.labelColor(), theme().onSurface);

  // Sent by hand, so that the hover does not depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&tile, &enter);
  EXPECT_TRUE(tile.isHovered());
  EXPECT_TRUE(tile.isActive());
  EXPECT_FALSE(tile.isSelected());
  EXPECT_EQ(tile.checkProgress(), 0.0);  // hovered: active colours, no check
  EXPECT_EQ(tile.labelColor(), theme().primaryColor);
  EXPECT_EQ(tile.iconColor(), withOpacity(propertyTypeColor(PropertyType::building), 0.7));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&tile, &leave);
  EXPECT_FALSE(tile.isActive());

  QTest::mouseClick(&tile, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(tile.isSelected());
  tile.setSelected(true);
  EXPECT_EQ(tile.checkAnimation()->duration(), 100);
  // The check mark fades in, so its progress is read only once the animation has run out.
  test::settleAnimations(&tile);
  EXPECT_EQ(tile.checkProgress(), 1.0);

  PropertyTypeOption unknown({.icon = icons::room(), .typeKey = "garage", .label = "Garage", .selected = true});
  // No colour belongs to the key "garage", so the icon falls back to a fixed blue.
  EXPECT_EQ(unknown.iconColor(), withOpacity(QColor(0x21, 0x96, 0xF3), 0.7));
}
