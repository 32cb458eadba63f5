/*
 * Builds the empty-state widget for each catalogue level and checks that its animation comes from
 * the right file, loops, asks for 200 by 200 and shows a moving picture.
 */
#include <gtest/gtest.h>

#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "tests/support/RenderToPng.h"

namespace tenvora {
namespace {

int paintedPixels(const QImage& image) {
  int painted = 0;
  // Every second pixel both ways is enough: 200 by 200 gives 10,000 samples, and more than 300 of
  // them must not be fully transparent.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) painted += qAlpha(image.pixel(x, y)) > 0;
  return painted;
}

TEST(EmptyLevelAnimation, EachLevelLoopsItsOwnPictureIn200By200) {
  struct Case {
    std::optional<PropertyType> type;
    const char* file;
  };
  for (const Case c : {Case{std::nullopt, "empty_site"}, Case{PropertyType::site, "empty_site"},
                       Case{PropertyType::building, "empty_building"}, Case{PropertyType::floor, "empty_floor"},
                       Case{PropertyType::room, "empty_room"}}) {
    PropertyEmptyState state(c.type);
    auto* animation = state.findChild<LoadingAnimation*>("emptyLevelAnimation");
    ASSERT_NE(animation, nullptr) << c.file;
    EXPECT_TRUE(animation->isLoaded()) << c.file;
    EXPECT_FALSE(animation->playsOnce()) << c.file;
    EXPECT_EQ(animation->sizeHint(), QSize(200, 200));
    EXPECT_TRUE(PropertyEmptyState::animationPathFor(c.type).endsWith(QString(c.file) + ".json"));
    ASSERT_GT(animation->frameCount(), 1) << c.file;
    // With at least two frames this does not land on frame 0: 2 * 3 / 4 is 1, and 100 frames give
    // 75. The comparison with frame 0 below relies on that.
    const QImage midway = animation->renderFrame(animation->frameCount() * 3 / 4, QSize(200, 200));
    EXPECT_GT(paintedPixels(midway), 300) << c.file << ": the picture shows mid-loop";
    EXPECT_NE(midway, animation->renderFrame(0, QSize(200, 200))) << c.file << ": it moves";
    midway.save(test::renderFolder() + "/" + c.file + "_midway.png");
  }
}

}  // namespace
}  // namespace tenvora
