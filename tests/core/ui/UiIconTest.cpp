#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/ui/icons/UiIcon.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class UiIconTest : public test::UiFixture {};

QImage painted(const UiIcon& icon, int size, const QColor& color, Qt::LayoutDirection direction = Qt::LeftToRight) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintIcon(p, QRectF(0, 0, size, size), icon, color, direction);
  return image;
}

// Icons are kept rendered per tint, size and direction: each of those must still draw its own picture.
TEST_F(UiIconTest, KeptRendersFollowTintSizeAndDirection) {
  const QImage red = painted(icons::check(), 24, Qt::red);
  const QImage blue = painted(icons::check(), 24, Qt::blue);
  EXPECT_NE(red, blue);
  EXPECT_EQ(painted(icons::check(), 24, Qt::red), red);
  bool anyBlue = false;
  for (int y = 0; y < blue.height(); ++y)
    for (int x = 0; x < blue.width(); ++x)
      if (const QColor c = blue.pixelColor(x, y); c.alpha() == 255) {
        EXPECT_EQ(c.rgb(), QColor(Qt::blue).rgb());
        anyBlue = true;
      }
  EXPECT_TRUE(anyBlue);

  // The larger size is drawn at its own size, not the smaller picture placed in its corner.
  const QImage small = painted(icons::check(), 16, Qt::red);
  const QImage large = painted(icons::check(), 32, Qt::red);
  bool beyondSmall = false;
  for (int y = 16; y < 32 && !beyondSmall; ++y)
    for (int x = 0; x < 32 && !beyondSmall; ++x) beyondSmall = large.pixelColor(x, y).alpha() > 0;
  EXPECT_TRUE(beyondSmall);
  EXPECT_EQ(painted(icons::check(), 16, Qt::red), small);

  const QImage forward = painted(icons::chevronRight(), 24, Qt::black);
  const QImage mirrored = painted(icons::chevronRight(), 24, Qt::black, Qt::RightToLeft);
  EXPECT_EQ(mirrored, forward.mirrored(true, false));
  EXPECT_EQ(painted(icons::chevronRight(), 24, Qt::black), forward);
}

}  // namespace
}  // namespace tenvora
