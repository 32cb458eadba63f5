/*
 * Writes a finished document to disk and then offers to open it or show its folder. The target
 * path is worked out first, a file already there leads to a question, and only then are the bytes
 * written and the result announced. Screens are held through guarded pointers across each wait, so
 * a save goes on without dialogs or toasts once its screen has gone. Failures travel back to the
 * caller as results, while problems with opening are reported here.
 */
#include "features/reports/presentation/SaveReport.h"

#include <QFileInfo>
#include <QPointer>

#include <cstdio>

#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/reports/presentation/ReportIcons.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {

void consoleLine(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

enum class ExistingChoice { replace, keepBoth, cancel };

// Asks what to do with a file already at the path. Buttons close the dialog with 0, 1 or 2; a
// dialog dismissed without a button counts as cancel, so nothing is overwritten by accident.
QCoro::Task<ExistingChoice> askAboutExisting(QWidget* context, QString path) {
  QPointer<AppDialog> dialog;
  // Captures the pointer by reference because it is still null while the actions are being
  // created; a copy would stay null and the buttons would do nothing. The variable lives in the
  // coroutine frame until the dialog has answered.
  auto close = [&dialog](int value) {
    return [&dialog, value] {
      if (dialog) closeTopRoute(dialog, QVariant(value));
    };
  };
  dialog = new AppDialog({.title = UiString("fileAlreadyExists"),
                          .message = "replaceExistingFile",
                          .note = UiString([path] { return translate("fileSavedTo") + ": " + path; }),
                          .accentColor = QColor("#F39C12"),
                          .icon = reportIcons::file(),
                          .actions = QList<DialogAction>{{UiString("replace"), reportIcons::file(), close(0), true},
                                                         {UiString("keepBoth"), reportIcons::stack(), close(1), false},
                                                         {UiString("cancel"), {}, close(2), false}}});
  const auto result = co_await showAppDialog(context, dialog);
  if (!result) co_return ExistingChoice::cancel;
  const int v = result->toInt();
  co_return v == 0 ? ExistingChoice::replace : v == 1 ? ExistingChoice::keepBoth : ExistingChoice::cancel;
}

}  // namespace

void showExportResultSnack(QWidget* context, const QString& path, const QString& action) {
  // Callers pass on a screen pointer that may have become null while a dialog was open.
  if (!context) return;
  const char* key = action == "openFile"     ? "fileOpenedSuccessfully"
                    : action == "openFolder" ? "folderOpenedSuccessfully"
                    : action == "exported"   ? "ledgerExportedSuccessfully"
                                             : "actionCompletedSuccessfully";
  showToast(context, translate(key), {.description = path});
}

void openExportedFile(QWidget* context, const QString& path) {
  if (reportServices().opener->openFile(path)) {
    showExportResultSnack(context, path, "openFile");
    return;
  }
  // Written to the console as well, so the failure leaves a trace when there is no screen for a
  // toast.
  consoleLine("Could not open file: " + path);
  if (context) showToast(context, translate("couldNotOpenFile"), {.isError = true, .description = path});
}

void revealInFolder(QWidget* context, const QString& path) {
  if (reportServices().opener->revealInFolder(path)) {
    showExportResultSnack(context, path, "openFolder");
    return;
  }
  consoleLine("Could not open folder: " + path);
  if (context) showToast(context, translate("couldNotOpenFolder"), {.isError = true, .description = path});
}

QCoro::Task<> showFileCreatedDialog(QWidget* context, QString path, ReportFileKind kind) {
  QPointer<QWidget> screen(context);
  if (!screen) co_return;
  QPointer<AppDialog> dialog;
  auto close = [&dialog](int value) {
    return [&dialog, value] {
      if (dialog) closeTopRoute(dialog, QVariant(value));
    };
  };
  const QColor accent = kind == ReportFileKind::pdf ? theme().primary : QColor("#4CAF50");
  dialog = new AppDialog({.title = UiString("fileCreated"),
                          .message = "chooseAction",
                          .note = UiString([path] { return translate("fileSavedTo") + ": " + path; }),
                          .accentColor = accent,
                          .icon = reportIcons::file(),
                          .actions = QList<DialogAction>{{UiString("openFile"), reportIcons::openFile(), close(0), true},
                                                         {UiString("openFolder"), reportIcons::folder(), close(1), false},
                                                         {UiString("cancel"), {}, close(2), false}}});
  // The screen can vanish during this wait. The chosen action still runs with a null context then,
  // and only its toast is left out.
  const auto result = co_await showAppDialog(screen, dialog);
  if (!result) co_return;
  if (result->toInt() == 0) openExportedFile(screen, path);
  else if (result->toInt() == 1) revealInFolder(screen, path);
}

QCoro::Task<Result<QString>> saveReportFile(ReportFileKind kind, QString baseName, QByteArray bytes, QWidget* context,
                                            QStringList folderSegments) {
  QPointer<QWidget> screen(context);
  // A copy, whose shared pointers keep these services alive for this task even if the global ones
  // are replaced while a dialog is open.
  const ReportServices services = reportServices();
  auto target = reportTarget(kind, baseName, folderSegments, *services.clock);
  if (!target) co_return target.failure();
  QString path = target.value().path;
  // Refused before the existing-file question, so the user is not asked to replace a good file
  // with an empty one.
  if (bytes.isEmpty()) co_return Failure::cache("The document is empty");
  if (QFileInfo::exists(path)) {
    // The default applies when there is no screen to ask on: an existing file is then kept and the
    // new one goes to a different path.
    ExistingChoice choice = ExistingChoice::keepBoth;
    if (screen) choice = co_await askAboutExisting(screen, path);
    // Cancelling is a success with an empty path, which lets callers tell it from a failure and
    // show no error.
    if (choice == ExistingChoice::cancel) co_return QString();
    if (choice == ExistingChoice::keepBoth) path = keepBothPath(path);
  }
  if (auto written = writeReportFile(kind, path, bytes); !written) co_return written.failure();
  if (screen) showExportResultSnack(screen, path, "exported");
  // The task ends only after this dialog is answered, so the caller receives the path after the
  // user's choice, not right after the write.
  if (screen) co_await showFileCreatedDialog(screen, path, kind);
  co_return path;
}

// Not a coroutine itself: it hands back the inner task, which has taken over the moved arguments,
// so nothing here needs to outlive the call.
QCoro::Task<Result<QString>> saveReportPdf(QString baseName, QByteArray bytes, QWidget* context, QStringList folderSegments) {
  return saveReportFile(ReportFileKind::pdf, std::move(baseName), std::move(bytes), context, std::move(folderSegments));
}

QCoro::Task<Result<QString>> saveReportExcel(QString baseName, QByteArray bytes, QWidget* context,
                                             QStringList folderSegments) {
  return saveReportFile(ReportFileKind::workbook, std::move(baseName), std::move(bytes), context,
                        std::move(folderSegments));
}

}  // namespace tenvora
