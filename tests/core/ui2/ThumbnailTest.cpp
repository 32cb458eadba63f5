/*
 * Checks which view a thumbnail settles on for local files, web addresses, session-read addresses
 * and bundled assets. The fixture puts a fake HTTP client into the one shared image loader, and
 * most cases build a thumbnail, let events run and read its view. The number of recorded requests
 * then tells a download from a cached or refused picture. The last case covers the path tests on
 * their own, without widgets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/images/ImagePaths.h"
#include "core/ui/images/NetworkImages.h"
#include "tests/app_core/FakeHttpClient.h"
#include "tests/core/ui/UiFixture.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {
namespace {

using Shown = CraftedThumbnail::Shown;

QByteArray pngBytes() { return test::imageBytes(QSize(4, 4), Qt::blue); }

// Creates the parent folders first, since opening a file for writing does not make them. A failed
// ASSERT here leaves only this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class ThumbnailTest : public UiFixture {
 protected:
  // The loader is a single instance, so it keeps its state between tests. Without an empty cache,
  // a picture from an earlier test could be shown with no request and upset the request counts.
  void SetUp() override {
    UiFixture::SetUp();
    http = std::make_shared<FakeHttpClient>();
    NetworkImages::instance().setHttpClient(http);
    NetworkImages::instance().clearCache();
    pictures = picturesFolder();
    QDir().mkpath(pictures);
  }
  // Undoes the set-up ahead of the base class, so that later tests meet neither this fake client
  // nor its pictures.
  void TearDown() override {
    NetworkImages::instance().setHttpClient(nullptr);
    NetworkImages::instance().clearCache();
    UiFixture::TearDown();
  }
  // Loading may finish only through the event loop, so events are drained before the view is read.
  // The thumbnail is gone on return, which makes every call a fresh load apart from what the
  // loader itself keeps.
  Shown shownFor(const QString& path) {
    CraftedThumbnail thumbnail({.path = path, .width = 80, .height = 80});
    drainEvents();
    return thumbnail.shown();
  }
  TempHome home;
  QTemporaryDir outside;
  std::shared_ptr<FakeHttpClient> http;
  QString pictures;
};

TEST_F(ThumbnailTest, LocalPicturesAreReadOnlyFromInsideThePicturesFolder) {
  writeFile(pictures + "/tenant/photo.png", pngBytes());
  writeFile(outside.path() + "/elsewhere.png", pngBytes());
  writeFile(pictures + "/broken.png", "not a picture");
  // The link's own path lies inside the pictures folder while its target does not, so judging the
  // path text alone would let it through.
  ASSERT_TRUE(QFile::link(outside.path() + "/elsewhere.png", pictures + "/link.png"));

  EXPECT_EQ(shownFor(pictures + "/tenant/photo.png"), Shown::picture);
  EXPECT_EQ(shownFor("file://" + pictures + "/tenant/photo.png"), Shown::picture);
  EXPECT_EQ(shownFor(pictures + "/tenant/../tenant/photo.png"), Shown::picture);
  EXPECT_EQ(shownFor(pictures + "/missing.jpg"), Shown::errorView);
  // A missing file gives the error view here although its path is outside the pictures folder,
  // while the existing elsewhere.png outside it gives the fallback.
  EXPECT_EQ(shownFor("/data/missing.jpg"), Shown::errorView);
  EXPECT_EQ(shownFor(pictures + "/broken.png"), Shown::errorView);
  EXPECT_EQ(shownFor(outside.path() + "/elsewhere.png"), Shown::fallback);
  // The text starts with the pictures folder and then climbs two levels out of it, so a plain
  // prefix comparison would wrongly accept it.
  EXPECT_EQ(shownFor(pictures + "/../../" + QFileInfo(outside.path()).fileName() + "/elsewhere.png"), Shown::fallback);
  EXPECT_EQ(shownFor(pictures + "/link.png"), Shown::fallback);  // a link out of the folder
  EXPECT_EQ(shownFor("\\\\server\\share\\photo.png"), Shown::fallback);
  EXPECT_EQ(shownFor("//server/share/photo.png"), Shown::fallback);
  EXPECT_EQ(shownFor("/dev/zero"), Shown::fallback);
  EXPECT_EQ(shownFor("C:\\Users\\someone\\photo.png"), Shown::fallback);  // no such file here: neither kind
}

TEST_F(ThumbnailTest, WebPicturesComeOverHttpsOnlyAndFailuresShowTheFallback) {
  http->failNetwork("timed out");
  EXPECT_EQ(shownFor("https://storage.example.org/a.png"), Shown::fallback);
  // Stops the test on a wrong count, as the next line reads the first element.
  ASSERT_EQ(http->requests.size(), 1u);
  EXPECT_EQ(http->requests[0].timeout, kImageDownloadTimeout);

  http->answer(404, "");
  EXPECT_EQ(shownFor("https://storage.example.org/b.png"), Shown::fallback);
  http->answer(200, "<html>not a picture</html>");
  EXPECT_EQ(shownFor("https://storage.example.org/c.png"), Shown::fallback);

  EXPECT_EQ(shownFor("http://storage.example.org/a.png"), Shown::fallback);
  EXPECT_EQ(shownFor("HTTPS://storage.example.org/a.png"), Shown::fallback);
  // One request each for a.png, b.png and c.png makes 3. The upper-case scheme is refused like
  // plain http, because the comparison minds letter case.
  EXPECT_EQ(http->requests.size(), 3u);  // neither of the last two was requested

  http->answer(200, pngBytes().toStdString());
  EXPECT_EQ(shownFor("https://storage.example.org/d.png"), Shown::picture);
  EXPECT_EQ(shownFor("https://storage.example.org/d.png"), Shown::picture);  // from the cache
  EXPECT_EQ(shownFor("https://storage.example.org/d.png"), Shown::picture);  // and again: the cache keeps it
  // Three showings of d.png add one request to the earlier 3. The failed addresses before it show
  // nothing about caching, since each was asked for only once.
  EXPECT_EQ(http->requests.size(), 4u);
}

TEST_F(ThumbnailTest, AddressesOnlyTheSessionReadsGoThroughItAndAreNeverKept) {
  std::vector<QString> read;
  std::string answer = pngBytes().toStdString();
  // The first function decides which addresses belong to the session and the second reads them.
  // Both answer and read are captured by reference, so changing answer later changes what the next
  // read returns.
  NetworkImages::instance().setSessionReads(
      {[](const QString& url) { return url.contains("/tenant-files/"); },
       [&read, &answer](QString url) -> QCoro::Task<Result<std::string>> {
         read.push_back(url);
         co_return std::string(answer);  // a copy: the task's promise moves from what it is given
       }});
  // The loopback stand-in's plain http too: the session decides, not the scheme.
  const QString doc = "http://127.0.0.1:5/storage/v1/object/public/tenant-files/tenants/t/id/a.jpg";
  EXPECT_EQ(shownFor(doc), Shown::picture);
  EXPECT_EQ(shownFor(doc), Shown::picture);
  EXPECT_EQ(read.size(), 2u);  // read again each time: the next account may not read it
  answer = "not a picture";
  EXPECT_EQ(shownFor(doc), Shown::fallback);
  // All three showings went to the session reader, so the ordinary client saw none of them.
  EXPECT_TRUE(http->requests.empty());
  // Must come before the test returns: the loader outlives this body, and the reader refers to its
  // local variables.
  NetworkImages::instance().setSessionReads({});
}

TEST_F(ThumbnailTest, WhatIsShownInsteadOfAPicture) {
  writeFile(pictures + "/photo.png", pngBytes());
  CraftedThumbnail withIcon({.path = pictures + "/photo.png", .icon = new QLabel("i")});
  // An icon wins over a path that would load. The view is known straight after construction, with
  // no events drained.
  EXPECT_EQ(withIcon.shown(), Shown::icon);

  CraftedThumbnail noPath({});
  EXPECT_EQ(noPath.shown(), Shown::fallback);
  EXPECT_TRUE(noPath.showsDefaultPlaceholder());
  CraftedThumbnail placeholderOnly({.placeholder = new QLabel("p")});
  EXPECT_EQ(placeholderOnly.shown(), Shown::placeholder);

  CraftedThumbnail asset({.path = QString("assets/images/product-placeholder.svg"), .placeholder = new QLabel("p")});
  // A bundled picture is there at once and wins over the placeholder; when the asset is missing,
  // as in the next case, the placeholder is used.
  EXPECT_EQ(asset.shown(), Shown::picture);
  CraftedThumbnail missingAsset({.path = QString("assets/images/none.png"), .placeholder = new QLabel("p")});
  EXPECT_EQ(missingAsset.shown(), Shown::placeholder);
  // The bundled case keeps its first path.
  asset.setPath(QString("assets/images/none.png"));
  EXPECT_EQ(asset.shown(), Shown::picture);
}

TEST_F(ThumbnailTest, BoxSizesAndAssetPicturesByExtension) {
  // box() returns a bare pointer to a widget without a parent here, so the test takes ownership.
  // One side length makes a square of 42 by 42; with nullopt the width and height from the options
  // hold.
  std::unique_ptr<CraftedThumbnail> square(CraftedThumbnail::box({}, 42));
  EXPECT_EQ(square->size(), QSize(42, 42));
  std::unique_ptr<CraftedThumbnail> banner(CraftedThumbnail::box({.width = 250, .height = 92}, std::nullopt));
  EXPECT_EQ(banner->size(), QSize(250, 92));

  std::unique_ptr<QWidget> none(assetImageByExtension(QString()));
  EXPECT_EQ(none->maximumSize(), QSize(0, 0));
  std::unique_ptr<QWidget> missingRaster(assetImageByExtension(QString("assets/images/missing.PNG")));
  EXPECT_EQ(missingRaster->maximumSize(), QSize(0, 0));
  std::unique_ptr<QWidget> vector(assetImageByExtension(QString("assets/images/product-placeholder.svg")));
  EXPECT_NE(vector->maximumSize(), QSize(0, 0));
}

TEST(ImagePathsTest, PathKinds) {
  EXPECT_TRUE(isUncOrDevicePath("\\\\server\\share\\a.png"));
  EXPECT_TRUE(isUncOrDevicePath("file:////server/share/a.png"));
  EXPECT_TRUE(isUncOrDevicePath("/dev/zero"));
  EXPECT_FALSE(isUncOrDevicePath("/home/someone/a.png"));
  EXPECT_TRUE(isLocalPath("/x.png"));
  EXPECT_TRUE(isLocalPath("file:///x.png"));
  EXPECT_TRUE(isLocalPath("./x.png"));
  EXPECT_TRUE(isLocalPath("C:\\x.png"));
  // A relative path counts as local only with its leading "./"; a bare folder name does not.
  EXPECT_FALSE(isLocalPath("photos/x.png"));
  EXPECT_TRUE(isHttpUrl("https://a"));
  EXPECT_TRUE(isHttpUrl("http://a"));
  EXPECT_FALSE(isHttpUrl("HTTPS://a"));
}

}  // namespace
}  // namespace tenvora::test
