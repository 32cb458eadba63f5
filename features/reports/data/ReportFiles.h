#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"

namespace tenvora {

// jpeg and png: a document saved as the picture it is (a scanned contract).
enum class ReportFileKind { pdf, workbook, jpeg, png };

// Where a report goes: <product folder>/<segments or "General">/<name>_<yyyy-MM-dd>.<ext>, each
// segment and the name made file-name safe, the date Gregorian. Creates the folder and checks that
// it lies inside the product folder.
struct ReportTarget {
  QString folder;
  QString path;
};
Result<ReportTarget> reportTarget(ReportFileKind kind, const QString& baseName, const QStringList& folderSegments,
                                  const Clock& clock);

// The file name without folder: the safe name, its own extension dropped when spelt exactly so.
QString reportFileName(ReportFileKind kind, const QString& baseName, const DateTime& today);

// "<name> (2).<ext>", or the next number not yet taken.
QString keepBothPath(const QString& path);

// Writes all bytes or nothing (an old file stays as it was on failure). Empty bytes fail. A
// file-system failure logs "Failed to write PDF: " / "Failed to write Excel file: " with the error.
VoidResult writeReportFile(ReportFileKind kind, const QString& path, const QByteArray& bytes);

}  // namespace tenvora
