/*
 * Exports a ledger of at least twelve pages as PDF and watches the progress dialog, once cancelled
 * midway and once left to finish. A timer started before the tap plays the user who presses cancel
 * while the pages are being written. Afterwards the home folder is searched: no PDF may remain
 * after the cancel, and exactly one after the full run.
 */
#include <QDirIterator>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/reports/presentation/LedgerExportSheet.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/ReportUiFixture.h"

namespace tenvora {
namespace {

class DocumentProgressTest : public test::ReportUiFixture {
 protected:
  // Twelve contracts of the unit: each starts its own page, so the ledger of all runs to twelve pages or more.
  static LedgerExportRequest longLedger() {
    // The loop adds c2 to c12 to the sunrise ledger, one for each year from 2015 to 2025, January
    // to December, so the added terms do not overlap.
    LedgerExportRequest request;
    request.pagePropertyId = "room";
    request.records = test::sunriseLedger();
    for (int i = 2; i <= 12; ++i)
      request.records.contracts.push_back(test::contract("c" + std::to_string(i), "t1", "room", test::day(2013 + i, 1, 1),
                                                         test::day(2013 + i, 12, 1)));
    request.propertyNameFor = [](const std::string&) { return QStringLiteral("101"); };
    request.contract = request.records.contracts[0];
    return request;
  }
  // A failed assertion here leaves just this helper; the calling test goes on.
  static void tapAllContractsPdf() {
    ModalRoute* route = ModalRoute::topmost();
    ASSERT_NE(route, nullptr);
    auto* panel = route->findChild<ExportSheetPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->tiles()[1]->tap();
  }
  QStringList pdfsWritten() const {
    QStringList found;
    QDirIterator it(home.path(), {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
  }
};

TEST_F(DocumentProgressTest, ALongLedgerShowsItsPagesAndCancelledMidwayLeavesNoFile) {
  // Presses the progress dialog's cancel as soon as it shows, while the document is still being written.
  QString pagesWhenCancelled;
  // Both stay at -1 when the dialog never shows, so the checks on the page count fail then.
  int barWhenCancelled = -1, barMaximum = -1;
  QTimer presser;
  // An interval of zero fires on each turn of the event loop, so the press can happen as soon as
  // events are processed during the export.
  presser.setInterval(0);
  QObject::connect(&presser, &QTimer::timeout, [&] {
    auto* cancel = window->findChild<QWidget*>("documentProgressCancel");
    if (!cancel || !cancel->isVisible()) return;
    // Stopped before the click, so events handled during the click cannot press cancel a second
    // time.
    presser.stop();
    pagesWhenCancelled = window->findChild<TextView*>("documentProgressPages")->text();
    auto* bar = window->findChild<QProgressBar*>("documentProgressBar");
    barWhenCancelled = bar->value();
    barMaximum = bar->maximum();
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  presser.start();
  showLedgerExportOptions(window, longLedger());
  test::drainEvents();
  tapAllContractsPdf();
  test::drainEvents();

  EXPECT_GE(barMaximum, 12) << "the page count of the whole document";
  EXPECT_GE(barWhenCancelled, 1);
  EXPECT_LT(barWhenCancelled, barMaximum) << "cancelled before the last page";
  // At page 3 of 12 the text has to end in " 3 / 12", the same two numbers the bar holds.
  EXPECT_EQ(pagesWhenCancelled, translate("page") + QStringLiteral(" %1 / %2").arg(barWhenCancelled).arg(barMaximum));
  EXPECT_EQ(window->findChild<QWidget*>("documentProgress"), nullptr) << "the dialog closes";
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), translate("operationCancelled"));
  EXPECT_TRUE(pdfsWritten().isEmpty()) << pdfsWritten().join(", ").toStdString();
}

TEST_F(DocumentProgressTest, ALongLedgerNotCancelledIsSavedWhole) {
  showLedgerExportOptions(window, longLedger());
  test::drainEvents();
  tapAllContractsPdf();
  test::drainEvents();
  EXPECT_EQ(window->findChild<QWidget*>("documentProgress"), nullptr);
  ASSERT_NE(topDialog(), nullptr) << "the file-created dialog";
  pressAction(2);
  const QStringList written = pdfsWritten();
  // Checked before front(), which needs a list that is not empty.
  ASSERT_EQ(written.size(), 1);
  QFile file(written.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_GE(test::pdfPageCount(file.readAll()), 12);
}

}  // namespace
}  // namespace tenvora
