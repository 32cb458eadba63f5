#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/PickedFile.h"
#include "features/lease/domain/ContractDocuments.h"
#include "tests/support/BadPickedFiles.h"
#include "tests/support/EventLoop.h"

namespace tenvora {
namespace {

// A picked contract document goes through the one check of picked files: a PDF is taken; a pipe, a device, a
// folder, a dangling link, an empty or a renamed file are refused; nothing waits on a pipe.
TEST(PickedContractDocument, IsAPdfJpegOrPngWithinTheLimitAndNothingElse) {
  QTemporaryDir dir;
  const auto files = test::badPickedFiles(dir);
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.what);
    const auto read = test::runTask(readPickedContractDocument(file.path));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.failure().message,
              file.refusal == PickRefusal::tooLarge ? "file too large" : "not a PDF, JPEG or PNG file");
  }
  const QString pdf = QDir(dir.path()).filePath("lease.pdf");
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("%PDF-1.4\n%%EOF\n");
  out.close();
  const auto read = test::runTask(readPickedContractDocument(pdf));
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read.value().startsWith("%PDF"));
}

}  // namespace
}  // namespace tenvora
