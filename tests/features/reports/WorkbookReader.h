/*
 * Turns the bytes of a written workbook back into plain values that tests can compare. The bytes
 * go to a temporary file, the unzip program prints one part of it at a time, and an XML reader
 * picks out the elements needed. Sheet names and shared strings are read first, because they set
 * how many sheet parts to open and what their string cells mean.
 */
#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>

namespace tenvora::test {

// A written workbook read back: sheet names in order and, per sheet, cells by reference ("A1"),
// merges and column widths.
struct WorkbookSheet {
  QMap<QString, QString> cells;
  QStringList merges;
  // Whole characters: a stored 12.71 is kept as 12.
  QList<double> widths;
};
struct ReadWorkbook {
  QStringList sheetNames;
  QList<WorkbookSheet> sheets;
  // Joined worksheet XML in sheet order; text held as shared strings is found through the cells
  // instead.
  QString raw;  // every part, for a plain search
};

// Only standard output is returned, so a part that is absent from the archive comes back as an
// empty string and parses to nothing.
inline QString unzipPart(const QString& file, const QString& part) {
  QProcess p;
  p.start("unzip", {"-p", file, part});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline ReadWorkbook readWorkbook(const QByteArray& bytes) {
  ReadWorkbook out;
  QTemporaryDir dir;
  const QString file = dir.filePath("book.xlsx");
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  f.close();
  QXmlStreamReader book(unzipPart(file, "xl/workbook.xml"));
  while (!book.atEnd())
    if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet"))
      out.sheetNames << book.attributes().value("name").toString();
  const QString shared = unzipPart(file, "xl/sharedStrings.xml");
  QStringList strings;
  QXmlStreamReader sst(shared);
  while (!sst.atEnd())
    if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t")) strings << sst.readElementText();
  // Part numbers start at 1, so sheets[i - 1] belongs to sheetNames[i - 1].
  for (int i = 1; i <= out.sheetNames.size(); ++i) {
    const QString xml = unzipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i));
    out.raw += xml;
    WorkbookSheet sheet;
    QXmlStreamReader r(xml);
    QString ref, type;
    while (!r.atEnd()) {
      if (r.readNext() != QXmlStreamReader::StartElement) continue;
      // The file holds the width plus the cell padding (0.71 of a character); the sheet shows the width.
      if (r.name() == QLatin1String("col")) sheet.widths << std::floor(r.attributes().value("width").toDouble());
      else if (r.name() == QLatin1String("mergeCell")) sheet.merges << r.attributes().value("ref").toString();
      else if (r.name() == QLatin1String("c")) {
        // Reference and type are kept until the value element nested in this cell is reached.
        ref = r.attributes().value("r").toString();
        type = r.attributes().value("t").toString();
      } else if (r.name() == QLatin1String("v")) {
        const QString v = r.readElementText();
        // Type "s" marks an index into the shared strings, so 2 gives the third string; an index
        // outside the list gives an empty text.
        sheet.cells[ref] = type == "s" ? strings.value(v.toInt()) : v;
      } else if (r.name() == QLatin1String("t")) {
        sheet.cells[ref] = r.readElementText();
      }
    }
    out.sheets << sheet;
  }
  return out;
}

}  // namespace tenvora::test
