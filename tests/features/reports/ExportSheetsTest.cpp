/*
 * Drives the export sheets as a user would: a test shows a sheet in the fixture's window, finds
 * its panel through the topmost modal route, taps a tile and then looks for a file on disk, a
 * toast or a recorded call. Events have to be drained after showing a sheet and again after a tap,
 * before the outcome is read. The period tests pass recording builders that log to `built`, so
 * they check routing and file names without producing a real document. The last test builds the
 * panels directly and renders them in both themes and both languages.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/reports/presentation/LedgerExportSheet.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "features/reports/presentation/SaveReport.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/ReportUiFixture.h"
#include "tests/support/RenderToPng.h"

namespace tenvora {
namespace {

class ExportSheetsTest : public test::ReportUiFixture {
 protected:
  // Gives null when no route is open or the topmost one holds no such panel, so it serves both to
  // reach a sheet and to show that it has closed. Fetch it again after reopening a sheet, because
  // the new sheet has a new panel.
  static ExportSheetPanel* openPanel() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<ExportSheetPanel*>() : nullptr;
  }
  LedgerExportRequest ledgerRequest() {
    LedgerExportRequest request;
    request.pagePropertyId = "room";
    request.records = test::sunriseLedger();
    // c0 starts in January 2024, before the ledger's own contract, so that one becomes number 2.
    // Appending keeps the ledger's contract at index 0, which is the one picked below.
    request.records.contracts.push_back(test::contract("c0", "t1", "room", test::day(2024, 1, 1), test::day(2024, 12, 1)));
    request.propertyNameFor = [](const std::string&) { return QStringLiteral("101"); };
    request.contract = request.records.contracts[0];
    return request;
  }
  PeriodExportRequest periodRequest(ReportPeriodKind kind) {
    PeriodExportRequest request;
    request.records = test::sunriseLedger();
    request.kind = kind;
    request.periodDate = test::day(2025, 3, 10);
    return request;
  }
  // Builders that record what they were asked for.
  PeriodReportBuilders recordingBuilders() {
    // The lambdas capture the fixture and read failBuild when they are called, not here. They must
    // not be called after the test object is gone.
    PeriodReportBuilders b;
    // The return type is spelled out because the body returns both a Failure and a QByteArray,
    // which a deduced type would not allow.
    b.pdf = [this](const ReportRecords& r, ReportPeriodKind, const DateTime&, const PdfMoney& money) -> Result<QByteArray> {
      // Recorded before the failure check, so a failed build leaves an entry too. ETB with two
      // logs gives "pdf:ETB:2".
      built << "pdf:" + money.code + ":" + QString::number(r.logs.size());
      if (failBuild) return Failure::server("build broke");
      return QByteArray("%PDF");
    };
    b.workbook = [this](const ReportRecords&, ReportPeriodKind, const DateTime&) -> Result<QByteArray> {
      built << "xlsx";
      return QByteArray("PK");
    };
    b.openTaxSheet = [this](QWidget*, const ReportRecords&, const DateTime& year) {
      built << "tax:" + QString::number(year.year());
    };
    return b;
  }
  // Grows through the whole test and is not cleared between sheets, so a late check has to look at
  // the last entry.
  QStringList built;
  bool failBuild = false;
};

TEST_F(ExportSheetsTest, LedgerSheetNumbersTheContractAndWritesIntoTheTenantFolder) {
  showLedgerExportOptions(window, ledgerRequest());
  test::drainEvents();
  ExportSheetPanel* panel = openPanel();
  ASSERT_NE(panel, nullptr);
  // The order matters to the taps by index: this contract as PDF, all contracts as PDF, this
  // contract as workbook, all contracts as workbook.
  const auto tiles = panel->tiles();
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_EQ(tiles[0]->title(), translate("contract") + " 2");
  EXPECT_EQ(tiles[1]->title(), translate("all"));
  EXPECT_EQ(tiles[2]->subtitle(), translate("exportSingleExcel"));
  tiles[0]->tap();
  test::drainEvents();
  ASSERT_NE(topDialog(), nullptr) << "the file-created dialog over the page";
  pressAction(2);
  const QString expected = home.path() +
                           "/Managed Properties/Sunrise/Tenant Records/Abebe Kebede/2025/Ledger_Abebe Kebede_Room 101_2025-01-31.pdf";
  EXPECT_TRUE(QFileInfo::exists(expected)) << expected.toStdString();
}

TEST_F(ExportSheetsTest, LedgerSheetAllContractsWorkbookGoesToOccupancyHistory) {
  showLedgerExportOptions(window, ledgerRequest());
  test::drainEvents();
  // The file belongs to the property and not to a tenant, so the tenant's folder and name are
  // absent. "Room 101" stays in the name because the room is not the root property.
  openPanel()->tiles()[3]->tap();
  test::drainEvents();
  pressAction(2);
  EXPECT_TRUE(QFileInfo::exists(home.path() +
                                "/Managed Properties/Sunrise/Occupancy History/2025/Ledger_All_Sunrise_Room 101_2025-01-31.xlsx"));
}

TEST_F(ExportSheetsTest, PeriodSheetEntriesTitlesAndFiles) {
  showExportReportSheet(window, periodRequest(ReportPeriodKind::monthly), recordingBuilders());
  test::drainEvents();
  auto tiles = openPanel()->tiles();
  // A monthly sheet offers the PDF and the workbook. The yearly one below adds the tax report as a
  // third tile.
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_EQ(tiles[0]->title(), "Monthly Report 3/2025");
  EXPECT_EQ(tiles[1]->subtitle(), translate("monthlyReportDescription"));
  tiles[0]->tap();
  test::drainEvents();
  EXPECT_EQ(openPanel(), nullptr) << "the sheet closes first";
  pressAction(2);
  // The name carries the period first, 2025_3, and then a date that does not come from the
  // request, whose own date is 10 March.
  EXPECT_TRUE(QFileInfo::exists(home.path() + "/General/Monthly_Report_2025_3_2025-01-31.pdf"));
  EXPECT_EQ(built, QStringList{"pdf:ETB:2"}) << "base currency, the records' two expense logs";

  showExportReportSheet(window, periodRequest(ReportPeriodKind::yearly), recordingBuilders());
  test::drainEvents();
  // The earlier pointers belonged to the sheet that has closed, so the tiles are read again from
  // the new panel.
  tiles = openPanel()->tiles();
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[2]->title(), translate("yearlyTaxReport") + " 2025");
  tiles[1]->tap();
  test::drainEvents();
  pressAction(2);
  EXPECT_TRUE(QFileInfo::exists(home.path() + "/General/Yearly_Report_2025_2025-01-31.xlsx"));

  showExportReportSheet(window, periodRequest(ReportPeriodKind::yearly), recordingBuilders());
  test::drainEvents();
  openPanel()->tiles()[2]->tap();
  test::drainEvents();
  // The tax tile hands over the year and leads to another sheet instead of a file. The earlier
  // taps left "pdf" and "xlsx" entries, hence last().
  EXPECT_EQ(built.last(), "tax:2025");
}

TEST_F(ExportSheetsTest, AFailedBuildShowsTheErrorToastAndWritesNothing) {
  failBuild = true;
  reportServices().baseCurrencyCode = [] { return QStringLiteral("ETB"); };
  showExportReportSheet(window, periodRequest(ReportPeriodKind::monthly), recordingBuilders());
  test::drainEvents();
  openPanel()->tiles()[0]->tap();
  test::drainEvents();
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  EXPECT_EQ(activeToast()->title(), translate("exportFailed"));
  // The entry shows that the builder was reached and failed, rather than the tap doing nothing.
  EXPECT_EQ(built, QStringList{"pdf:ETB:2"}) << "the base currency of the stored amounts";
  // Passes when the folder is missing and also when it exists but is empty, since creating the
  // folder is not the same as writing a report.
  EXPECT_FALSE(QDir(home.path() + "/General").exists() && !QDir(home.path() + "/General").isEmpty());
}

TEST_F(ExportSheetsTest, RendersOfBothSheetsAndTheDialog) {
  for (bool light : {true, false}) {
    for (bool amharic : {false, true}) {
      test::ReportLanguage language(amharic);
      applyTheme(*qApp, light);
      const QString suffix = QString(light ? "light" : "dark") + (amharic ? "-am" : "-en");
      const QColor background = light ? QColor("#E0E0E0") : QColor("#202020");
      // No route shows this panel, so the unique_ptr has to own it. The callback can be empty
      // because no tile is tapped.
      std::unique_ptr<ExportSheetPanel> ledger(buildLedgerExportPanel(ledgerRequest(), [](bool, bool) {}));
      ledger->setFixedWidth(420);
      test::renderToPng(ledger.get(), "ledger-sheet-" + suffix, background);
      std::unique_ptr<ExportSheetPanel> period(buildExportReportPanel(periodRequest(ReportPeriodKind::yearly), [](int) {}));
      period->setFixedWidth(420);
      test::renderToPng(period.get(), "period-sheet-" + suffix, background);
      // The save stays unfinished while its dialog is up. Its result is read only after the action
      // is pressed below.
      auto saved = start(saveReportPdf("Render", "%PDF", window));
      ASSERT_NE(topDialog(), nullptr);
      topDialog()->resize(400, topDialog()->heightForWidth(400));
      test::renderToPng(topDialog(), "file-created-" + suffix, background);
      pressAction(2);
      // The save writes a real file, which is removed so that the four rounds do not leave reports
      // behind.
      QFile::remove((*saved)->value());
    }
  }
  // The theme is set on the application and outlives this test, so the light one is put back.
  applyTheme(*qApp, true);
}

}  // namespace
}  // namespace tenvora
