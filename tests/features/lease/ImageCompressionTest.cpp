/*
 * Checks how a compressor brings image bytes under 100 KB. One test swaps the worker for a fake
 * that returns a fixed size per resize percent, so the choice of passes shows without any
 * encoding. The other two feed real JPEG and PNG bytes, and bytes that are no image, to the real
 * worker.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <map>

#include "features/lease/data/ImageCompression.h"
#include "tests/features/lease/LeaseFixture.h"
#include "tests/support/ImageBytes.h"

namespace tenvora::test {
namespace {

constexpr qsizetype KB = 1024;
constexpr qsizetype MB = 1024 * 1024;

TEST(ImageCompression, ThePassPlanFollowsTheSizes) {
  struct Case {
    const char* name;
    qsizetype input;
    std::map<int, qsizetype> resultBySize;  // resize percent (100: quality pass) -> result size
    std::vector<int> passes;
    qsizetype stored;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"90 KB stays as it came", 90 * KB, {}, {}, 90 * KB, "is below compression threshold"},
      {"3 MB falls under in the quality pass", 3 * MB, {{100, 80 * KB}}, {100}, 80 * KB, "(quality only)"},
      {"6 MB is told medium first", 6 * MB, {{100, 90 * KB}}, {100}, 90 * KB, "Medium file detected"},
      {"3 MB needs the 50% resize", 3 * MB, {{100, 300 * KB}, {50, 95 * KB}}, {100, 50}, 95 * KB, "After 50% resize"},
      {"12 MB starts at 50% and falls back to 25%", 12 * MB, {{50, 400 * KB}, {25, 99 * KB}}, {50, 25}, 99 * KB,
       "After 25% resize"},
      {"still large after everything", 3 * MB, {{100, 2 * MB}, {50, 1 * MB}, {25, 200 * KB}}, {100, 50, 25}, 200 * KB,
       "After all attempts, file is still 200.0 KB > 100.0 KB"},
  };
  for (const auto& c : cases) {
    LeaseLog log;
    std::vector<int> passes;
    std::vector<qsizetype> inputs;
    // The lambda holds references to the locals of this round, which works because runTask
    // finishes the job before the round ends.
    ImageCompressor compressor(
        [&](ImageCompressionJob job) -> QCoro::Task<QByteArray> {
          const int percent = job.resizePercent.value_or(100);
          passes.push_back(percent);
          inputs.push_back(job.bytes.size());
          EXPECT_EQ(job.quality, 25);
          // For a percent that the case does not list, at() throws instead of returning a made-up
          // size.
          co_return QByteArray(c.resultBySize.at(percent), 'j');
        },
        std::make_shared<FakeClock>());
    const QByteArray out = runTask(compressor.compressImageBytes(QByteArray(c.input, 'x'), "photo.jpg"));
    EXPECT_EQ(passes, c.passes) << c.name;
    // In the 12 MB case both the 50% and the 25% pass must receive 12 MB; the 25% pass is not fed
    // the 400 KB result.
    for (qsizetype in : inputs) EXPECT_EQ(in, c.input) << c.name << ": every pass starts from the input";
    EXPECT_EQ(out.size(), c.stored) << c.name;
    EXPECT_TRUE(log.contains(c.logged)) << c.name;
    if (!c.passes.empty()) { EXPECT_TRUE(log.contains("✅ Compressed photo.jpg: ")) << c.name; }
  }
}

TEST(ImageCompression, RealJpegBytesShrinkOnAWorkerThreadAndOtherBytesComeBackAsGiven) {
  QImage image(1200, 900, QImage::Format_RGB32);
  auto* random = QRandomGenerator::global();
  // Random pixels compress badly, which keeps the JPEG above the threshold; an image under it
  // would come back unshrunk.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random->generate());
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "JPEG", 95));
  ASSERT_GT(jpeg.size(), kCompressionThresholdBytes);

  ImageCompressor compressor;  // the threaded worker
  const QByteArray out = runTask(compressor.compressImageBytes(jpeg, "noise.jpg"));
  EXPECT_LT(out.size(), jpeg.size());
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(out, "JPEG"));
  EXPECT_LE(decoded.width(), image.width());

  const QByteArray notAnImage(150 * KB, 'z');
  EXPECT_EQ(runTask(compressor.compressInWorker(notAnImage, 50)), notAnImage);
  EXPECT_EQ(compressionWorkerMain({notAnImage, 25, std::nullopt}), notAnImage);
}

TEST(ImageCompression, TheResizeRoundsHalfAwayFromZero) {
  // The odd sides tell the rounding rules apart: truncating would give 1 by 2, and rounding half
  // to even 2 by 2.
  const QByteArray png = test::imageBytes(QSize(3, 5), Qt::red);
  QImage half;
  ASSERT_TRUE(half.loadFromData(compressionWorkerMain({png, 25, 50})));
  EXPECT_EQ(half.size(), QSize(2, 3));  // 1.5 -> 2, 2.5 -> 3
}

}  // namespace
}  // namespace tenvora::test
