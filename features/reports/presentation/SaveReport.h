#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>
#include <memory>

#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "core/platform/ExportedFileOpener.h"
#include "features/reports/data/ReportFiles.h"
#include "features/reports/presentation/ReportServices.h"

namespace tenvora {

// Writes the bytes below the product folder by the naming rules of report files and returns the
// full path. While the saving screen is shown: a file of that name already there is replaced only
// when the user says so (or kept beside as "<name> (2)"; cancelling returns an empty path), the
// success toast shows, and the file-created dialog offers to open the file or its folder. With the
// screen gone the file is written beside an existing one, silently.
QCoro::Task<Result<QString>> saveReportPdf(QString baseName, QByteArray bytes, QWidget* context,
                                           QStringList folderSegments = {});
QCoro::Task<Result<QString>> saveReportExcel(QString baseName, QByteArray bytes, QWidget* context,
                                             QStringList folderSegments = {});
QCoro::Task<Result<QString>> saveReportFile(ReportFileKind kind, QString baseName, QByteArray bytes, QWidget* context,
                                            QStringList folderSegments);

// The file-created dialog: open the file, open its folder, or cancel. Toasts go to the context
// while it is shown.
QCoro::Task<> showFileCreatedDialog(QWidget* context, QString path, ReportFileKind kind);
void openExportedFile(QWidget* context, const QString& path);
void revealInFolder(QWidget* context, const QString& path);
// The success toast of a save ("exported") or of an action ("openFile", "openFolder").
void showExportResultSnack(QWidget* context, const QString& path, const QString& action);

}  // namespace tenvora
