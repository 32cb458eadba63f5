/*
 * Checks that each bundled font opens from the Qt resources and exceeds 10,000 bytes, after
 * initFontResources has made the resources available.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/l10n/fonts/FontResources.h"

using namespace tenvora;

TEST(FontResources, BundledFontsAreReadable) {
  initFontResources();
  const QStringList files = bundledFontFiles();
  EXPECT_TRUE(files.contains(":/fonts/NotoSansEthiopic-Regular.ttf"));
  for (const QString& path : files) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_GT(file.size(), 10000) << path.toStdString();
  }
}
