/*
 * Renders a page range of a PDF to PNG files at 80 dpi with pdftoppm, going through a temporary
 * file.
 */
#include "tests/features/reports/ReportFixtures.h"

#include <QDir>

#include "tests/support/RenderToPng.h"

namespace tenvora::test {

void rasterizePdf(const QByteArray& pdf, const QString& name, int firstPage, int lastPage) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in.pdf");
  QFile f(in);
  f.open(QIODevice::WriteOnly);
  f.write(pdf);
  // Closing flushes the bytes to disk, which must happen before pdftoppm reads them.
  f.close();
  QDir().mkpath(renderFolder());
  QProcess p;
  p.start("pdftoppm", {"-png", "-r", "80", "-f", QString::number(firstPage), "-l", QString::number(lastPage), in,
                       QDir(renderFolder()).filePath(name)});
  p.waitForFinished(60000);
}

}  // namespace tenvora::test
