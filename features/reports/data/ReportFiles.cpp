/*
 * Works out where a report is stored and puts its bytes on disk. reportTarget() creates the folder
 * and joins it with the dated name from reportFileName(); writeReportFile() then takes a full path
 * and replaces what is there in one step. A caller that wants to leave an existing file alone
 * passes the path through keepBothPath() before writing. The functions share no state, so the path
 * is all that travels between them.
 */
#include "features/reports/data/ReportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include "core/platform/ProductFolder.h"

namespace tenvora {
namespace {

QString extensionOf(ReportFileKind kind) {
  switch (kind) {
    case ReportFileKind::pdf: return QStringLiteral(".pdf");
    case ReportFileKind::workbook: return QStringLiteral(".xlsx");
    case ReportFileKind::jpeg: return QStringLiteral(".jpg");
    case ReportFileKind::png: return QStringLiteral(".png");
  }
  return QStringLiteral(".pdf");
}

void consoleLine(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace

QString reportFileName(ReportFileKind kind, const QString& baseName, const DateTime& today) {
  const QString ext = extensionOf(kind);
  QString name = sanitizeFileName(baseName);
  // The size test keeps a name that is nothing but the extension from being chopped to an empty
  // one. If sanitizing leaves "ledger.pdf" unchanged, 5 March 2024 gives "ledger_2024-03-05.pdf".
  if (name.endsWith(ext) && name.size() > ext.size()) name.chop(ext.size());
  const QString stamp = QStringLiteral("%1-%2-%3")
                            .arg(today.year(), 4, 10, QChar('0'))
                            .arg(today.month(), 2, 10, QChar('0'))
                            .arg(today.day(), 2, 10, QChar('0'));
  return name + '_' + stamp + ext;
}

Result<ReportTarget> reportTarget(ReportFileKind kind, const QString& baseName, const QStringList& folderSegments,
                                  const Clock& clock) {
  QStringList parts;
  for (const QString& segment : folderSegments) parts << sanitizeFileName(segment);
  if (parts.isEmpty()) parts << QStringLiteral("General");
  const QString root = productFolder();
  const QString folder = root + '/' + parts.join('/');
  if (!QDir().mkpath(folder)) return Failure::cache("Could not create the folder " + folder.toStdString());
  // Comes after mkpath because a canonical path, with links resolved, exists only for a folder
  // that exists.
  if (!canonicalInside(root, folder)) return Failure::cache("The report folder lies outside the product folder");
  return ReportTarget{folder, folder + '/' + reportFileName(kind, baseName, clock.now())};
}

QString keepBothPath(const QString& path) {
  const QFileInfo info(path);
  // completeBaseName() runs to the last dot, so "a.b.pdf" becomes "a.b (2).pdf". The given path
  // itself is never tested.
  const QString dir = info.path(), base = info.completeBaseName(), suffix = info.suffix();
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1/%2 (%3).%4").arg(dir, base).arg(n).arg(suffix);
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

VoidResult writeReportFile(ReportFileKind kind, const QString& path, const QByteArray& bytes) {
  const QString prefix = kind == ReportFileKind::pdf        ? QStringLiteral("Failed to write PDF: ")
                         : kind == ReportFileKind::workbook ? QStringLiteral("Failed to write Excel file: ")
                                                            : QStringLiteral("Failed to write image: ");
  if (bytes.isEmpty()) {
    consoleLine(prefix + "the document is empty");
    return Failure::cache("The document is empty");
  }
  // QSaveFile writes to a temporary file and puts it in place on commit(); a failed open or a
  // short write skips the commit through the short-circuit.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const QString error = file.errorString();
    file.cancelWriting();
    consoleLine(prefix + error);
    return Failure::cache((prefix + error).toStdString());
  }
  return {};
}

}  // namespace tenvora
