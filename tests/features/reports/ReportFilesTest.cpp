/*
 * Follows a report file from its name to the disk and on to the user's choice in the dialogs. The
 * naming tests call reportTarget and writeReportFile directly, while the SaveReportTest cases run
 * whole save tasks in the UI fixture. There a task is started, runs until it waits for a dialog,
 * and goes on when pressAction clicks a button. Files land in a temporary home, and the fixed
 * clock makes the date stamp predictable.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "core/platform/ExportedFileOpener.h"
#include "features/reports/data/ReportFiles.h"
#include "features/reports/presentation/SaveReport.h"
#include "tests/features/reports/ReportUiFixture.h"

namespace tenvora {
namespace {

// A file that can't be opened reads as empty bytes, so a comparison with real content fails rather
// than crashes.
QByteArray readFile(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

struct NamingCase {
  ReportFileKind kind;
  QStringList segments;
  QString baseName;
  bool ethiopian;
  QString expected;  // below the product folder
};

// Without segments the folder is General. Only the exact lower-case extension of the file's own
// kind is taken off before the stamp: Report.pdf becomes Report_2025-01-31.pdf, but Report.PDF,
// and x.pdf saved as a workbook, keep theirs. Each ".." segment turns into "file", so the path
// stays below the home folder.
TEST(ReportFileNamingTest, FolderNameExtensionAndGregorianStamp) {
  test::TempHome home;
  test::FakeClock clock(DateTime::utc(2025, 1, 31, 9));
  const std::vector<NamingCase> cases = {
      {ReportFileKind::pdf, {}, "Tax_Report_2024", false, "General/Tax_Report_2024_2025-01-31.pdf"},
      {ReportFileKind::pdf, {"a/b:c", "Tenant Records"}, "  a/b:c  ", false, "a_b_c/Tenant Records/a_b_c_2025-01-31.pdf"},
      {ReportFileKind::pdf, {}, "Report.pdf", false, "General/Report_2025-01-31.pdf"},
      {ReportFileKind::pdf, {}, "Report.PDF", false, "General/Report.PDF_2025-01-31.pdf"},
      {ReportFileKind::workbook, {}, "Monthly_Report_2025_3.xlsx", false, "General/Monthly_Report_2025_3_2025-01-31.xlsx"},
      {ReportFileKind::workbook, {}, "x.pdf", false, "General/x.pdf_2025-01-31.xlsx"},
      {ReportFileKind::pdf, {}, "pdf", false, "General/pdf_2025-01-31.pdf"},
      {ReportFileKind::pdf, {"..", ".."}, "up", false, "file/file/up_2025-01-31.pdf"},
      {ReportFileKind::pdf, {}, "Ledger", true, "General/Ledger_2025-01-31.pdf"},
  };
  for (const NamingCase& c : cases) {
    setEthiopianCalendarEnabled(c.ethiopian);
    auto target = reportTarget(c.kind, c.baseName, c.segments, clock);
    // The calendar mode is global and a failing ASSERT leaves the test at once, so it is set back
    // before the first check.
    setEthiopianCalendarEnabled(false);
    ASSERT_TRUE(target.ok()) << c.baseName.toStdString();
    EXPECT_EQ(target.value().path.toStdString(), (home.path() + '/' + c.expected).toStdString());
    // Asking for a target also creates its folder.
    EXPECT_TRUE(QDir(target.value().folder).exists());
  }
}

// The flag and the path must stay two separate arguments.
TEST(ReportFileNamingTest, ExplorerGetsTheSelectFlagAndABackslashPath) {
  EXPECT_EQ(explorerSelectArguments("C:/Users/a/Documents/Tenvora/General/x.pdf"),
            (QStringList{"/select,", "C:\\Users\\a\\Documents\\Tenvora\\General\\x.pdf"}));
}

// Covers three failures: empty bytes, a folder in place of the file, and a file in place of the
// folder. The first must leave the earlier content untouched.
TEST(ReportFileNamingTest, FailedWritesLeaveNoFileAndKeepTheOldOne) {
  test::TempHome home;
  const QString path = home.path() + "/old.pdf";
  QFile old(path);
  old.open(QIODevice::WriteOnly);
  old.write("old");
  old.close();
  EXPECT_FALSE(writeReportFile(ReportFileKind::pdf, path, {}).ok()) << "empty bytes";
  EXPECT_EQ(readFile(path), "old");
  QDir().mkpath(home.path() + "/taken.pdf");  // a folder where the file should go
  EXPECT_FALSE(writeReportFile(ReportFileKind::pdf, home.path() + "/taken.pdf", "new").ok());
  QFile blocker(home.path() + "/General");  // a file where the folder should go
  blocker.open(QIODevice::WriteOnly);
  blocker.close();
  test::FakeClock clock;
  EXPECT_FALSE(reportTarget(ReportFileKind::pdf, "x", {}, clock).ok());
}

class SaveReportTest : public test::ReportUiFixture {};

// The buttons are, in order, open the file, reveal it in its folder, and close.
TEST_F(SaveReportTest, SaveShowsToastAndDialogWhoseActionsOpenOrReveal) {
  for (int action : {0, 1, 2}) {
    opener->opened.clear();
    opener->revealed.clear();
    // The action number in the name gives each round a new file; a repeated name would bring up
    // the question about the existing file first.
    auto result = start(saveReportPdf("Report" + QString::number(action), "%PDF-1.4", window, {"Managed Properties"}));
    ASSERT_NE(activeToast(), nullptr);
    EXPECT_EQ(activeToast()->title(), translate("ledgerExportedSuccessfully"));
    ASSERT_NE(topDialog(), nullptr) << "file-created dialog";
    EXPECT_EQ(topDialog()->actionButtons().size(), 3);
    pressAction(action);
    ASSERT_TRUE(result->has_value());
    ASSERT_TRUE((*result)->ok());
    const QString path = (*result)->value();
    EXPECT_EQ(readFile(path), "%PDF-1.4");
    EXPECT_EQ(opener->opened, action == 0 ? QStringList{path} : QStringList{});
    EXPECT_EQ(opener->revealed, action == 1 ? QStringList{path} : QStringList{});
    if (action == 0) {
      EXPECT_EQ(activeToast()->title(), translate("fileOpenedSuccessfully"));
    } else if (action == 1) {
      EXPECT_EQ(activeToast()->title(), translate("folderOpenedSuccessfully"));
    }
  }
}

// The save itself still counts as successful, since the file was written before the opener was
// asked.
TEST_F(SaveReportTest, AnOpenThatFailsShowsTheErrorToast) {
  opener->answer = false;
  auto result = start(saveReportExcel("Book", "PK", window));
  pressAction(0);
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), translate("couldNotOpenFile"));
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  EXPECT_TRUE((*result)->ok());
}

// For a name already in use a first dialog offers replace, keep both or cancel, in that order.
// Only after a file is written does the file-created dialog follow, which is why keeping and
// replacing take two presses and cancelling one.
TEST_F(SaveReportTest, AnExistingFileIsReplacedOnlyWhenAskedOrKeptBeside) {
  auto first = start(saveReportPdf("Same", "one", window));
  pressAction(2);
  const QString path = (*first)->value();

  auto kept = start(saveReportPdf("Same", "two", window));
  ASSERT_NE(topDialog(), nullptr);
  pressAction(1);  // keep both
  pressAction(2);  // close the file-created dialog
  EXPECT_TRUE((*kept)->value().endsWith("Same_2025-01-31 (2).pdf"));
  EXPECT_EQ(readFile(path), "one");

  auto cancelled = start(saveReportPdf("Same", "three", window));
  pressAction(2);
  ASSERT_TRUE(cancelled->has_value());
  // Cancelling is a success with an empty path, not a failure, so callers have to check for the
  // empty string.
  EXPECT_TRUE((*cancelled)->value().isEmpty());
  EXPECT_EQ(readFile(path), "one");

  auto replaced = start(saveReportPdf("Same", "four", window));
  pressAction(0);  // replace
  pressAction(2);
  EXPECT_EQ((*replaced)->value(), path);
  EXPECT_EQ(readFile(path), "four");
}

TEST_F(SaveReportTest, ASaveWhoseScreenClosedStillWritesSilently) {
  auto first = start(saveReportPdf("Gone", "one", window));
  pressAction(2);
  // The toast of the first save would otherwise still be there for the last check, which expects
  // none.
  dismissActiveToast();
  auto* screen = new QWidget(window);
  // With no window there is nobody to ask, so the task finishes without a button press and picks a
  // free name.
  auto result = start(saveReportPdf("Gone", "two", nullptr));
  delete screen;
  ASSERT_TRUE(result->has_value());
  ASSERT_TRUE((*result)->ok());
  EXPECT_TRUE((*result)->value().endsWith("Gone_2025-01-31 (2).pdf")) << "kept beside the first, unasked";
  EXPECT_EQ(topDialog(), nullptr);
  EXPECT_EQ(activeToast(), nullptr);
}

}  // namespace
}  // namespace tenvora
