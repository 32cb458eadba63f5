// Every document of the reports, built from one small ledger, read back as a reader would: each card and
// total is the sum of the rows it stands for, and every amount carries the base currency.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "features/finance/domain/tax/TaxWorksheet.h"
#include "features/reports/data/FinancialReportPdf.h"
#include "features/reports/data/FinancialReportWorkbook.h"
#include "features/reports/data/LedgerWorkbook.h"
#include "features/reports/data/RentalLedgerPdf.h"
#include "features/reports/data/TaxReportPdf.h"
#include "features/reports/presentation/ReportServices.h"
#include "tests/features/reports/ReportFixtures.h"
#include "tests/features/reports/WorkbookReader.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {

using test::day;

// Four rooms of one building: an open-ended lease, one ended early, one paid beyond its term and a
// current one; an expense resolved in a month without payments, one in a month with payments and one
// still pending. Days are mid-month, so each payment falls in one month in either calendar.
ReportRecords fixture() {
  ReportRecords r;
  r.properties = {test::property("site", "Sunrise", PropertyType::site),
                  test::property("bldg", "Tower B", PropertyType::building, "site", {test::owner("Alem", true)}),
                  test::property("r1", "101", PropertyType::room, "bldg"), test::property("r2", "102", PropertyType::room, "bldg"),
                  test::property("r3", "103", PropertyType::room, "bldg"), test::property("r4", "104", PropertyType::room, "bldg")};
  // The term runs to 15 September 2025 but the lease ends on 20 February, so its last seven months
  // must not disturb the sums.
  Contract ended = test::contract("c-ended", "t2", "r2", day(2024, 10, 15), day(2025, 9, 15));
  ended.contractEndedOn = day(2025, 2, 20);
  r.contracts = {test::contract("c-open", "t1", "r1", day(2025, 1, 15), std::nullopt), ended,
                 test::contract("c-over", "t3", "r3", day(2025, 1, 15), day(2025, 4, 15)),
                 test::contract("c-now", "t4", "r4", day(2025, 3, 15), day(2026, 3, 15))};
  r.agreements = {test::agreement("a1", "c-open", 1, 1000), test::agreement("a2", "c-ended", 1, 800),
                  test::agreement("a3", "c-over", 1, 500), test::agreement("a4", "c-now", 1, 1200)};
  // By agreement the payments come to 3000, 2400, 2500 and 3600, together 11500. The two of 2024
  // lie outside the Gregorian year 2025 but inside the Ethiopian year that began in September
  // 2024, so by payment date the yearly sum is 9900 in one calendar and 11500 in the other. The
  // five cycles paid on a3 reach from 15 January to 15 June, past the end of c-over on 15 April.
  r.payments = {test::payment("a1", day(2025, 1, 15), 1000), test::payment("a1", day(2025, 2, 14), 1000),
                test::payment("a1", day(2025, 3, 16), 1000), test::payment("a2", day(2024, 10, 15), 800),
                test::payment("a2", day(2024, 11, 15), 800), test::payment("a2", day(2025, 1, 16), 800),
                test::payment("a3", day(2025, 1, 15), 1000, 2), test::payment("a3", day(2025, 3, 15), 1000, 2),
                test::payment("a3", day(2025, 4, 15), 500),
                test::payment("a4", day(2025, 3, 15), 1200), test::payment("a4", day(2025, 4, 15), 1200),
                test::payment("a4", day(2025, 6, 16), 1200)};
  r.tenants = {test::tenant("t1", "Abebe"), test::tenant("t2", "Sara"), test::tenant("t3", "Hana"), test::tenant("t4", "Dawit")};
  // An expense without a date is the pending one. The 250 falls in May, where no payment is dated,
  // so a report that listed months by their payments alone would lose it.
  r.logs = {test::expense("r1", "Plumbing", 250, day(2025, 5, 15)), test::expense("r3", "Lock", 150, day(2025, 3, 20)),
            test::expense("r4", "Paint", 400, std::nullopt)};
  return r;
}

// Amounts of one line as formatPdfAmount writes them in `code`, with their columns.
struct Amount {
  double value;
  int column;
};
// Birr is matched as a whole number before "Br", other currencies as the symbol, a space and a
// number with two decimals. "Income:  1,200 Br" gives 1200 at column 9. With a symbol in front,
// the column is that of the symbol. Amounts written in another form are not seen at all.
std::vector<Amount> amountsIn(const QString& line, const QString& code) {
  // Escaped because a symbol such as "$" has a meaning of its own in a pattern.
  const QString symbol = QRegularExpression::escape(currencySymbolFor(code));
  const QRegularExpression pattern(code == "ETB" ? QStringLiteral("(-?[0-9][0-9,]*) Br")
                                                 : symbol + QStringLiteral(" (-?[0-9][0-9,]*\\.[0-9]{2})"));
  std::vector<Amount> out;
  for (auto it = pattern.globalMatch(line); it.hasNext();) {
    const auto m = it.next();
    out.push_back({QString(m.captured(1)).remove(',').toDouble(), int(m.capturedStart())});
  }
  return out;
}

// A document's text (pdftotext -layout) with the lookups the checks need.
struct PdfLines {
  QStringList lines;
  // The lookups read amounts of this currency and pass over others.
  QString code;

  // The amount of a caption row ("Income:  1,200 Br") at or after line `from`; sets `at` to its line.
  std::optional<double> caption(const QString& label, int from, int* at = nullptr) const {
    // A line that has the caption but no readable amount is passed over and the search goes on.
    // With several amounts on the line the last one counts, as the value stands at the right.
    for (int i = from; i < lines.size(); ++i) {
      if (!lines[i].trimmed().startsWith(label + ":")) continue;
      const auto amounts = amountsIn(lines[i], code);
      if (amounts.empty()) continue;
      if (at) *at = i;
      return amounts.back().value;
    }
    return std::nullopt;
  }
  // A card: its label, and under it the amount that stands nearest to the label's column.
  std::optional<double> card(const QString& label, int from = 0, int to = -1) const {
    // A negative `to` means the end of the text. A real bound keeps the search inside one
    // contract's section, so a card missing there is not taken from the next section.
    const int end = to < 0 ? int(lines.size()) : to;
    for (int i = from; i < end; ++i) {
      const int column = int(lines[i].indexOf(label));
      // A label followed by a colon is a caption row, and a line with an amount of its own is a
      // table or total row; neither is a card's heading.
      if (column < 0 || lines[i].contains(label + ":") || !amountsIn(lines[i], code).empty()) continue;
      // The amount may stand up to three lines below the label, which leaves room for blank lines
      // in the layout.
      for (int k = i + 1; k < std::min(end, i + 4); ++k) {
        const auto amounts = amountsIn(lines[k], code);
        if (amounts.empty()) continue;
        // Cards stand side by side, so one line can hold the amounts of several. For a label at
        // column 40 and amounts at columns 2 and 41 the distances are 38 and 1, and the second is
        // taken.
        const auto nearest = std::min_element(amounts.begin(), amounts.end(), [column](const Amount& a, const Amount& b) {
          return std::abs(a.column - column) < std::abs(b.column - column);
        });
        return nearest->value;
      }
    }
    return std::nullopt;
  }
  // Returns -1 when the text is not found, which callers use both to end a loop and to detect a
  // missing section.
  int find(const QString& text, int from = 0) const {
    for (int i = from; i < lines.size(); ++i)
      if (lines[i].contains(text)) return i;
    return -1;
  }
  // Every amount of the document, to check their currency.
  QString allText() const { return lines.join('\n'); }
};

PdfLines readPdf(const QByteArray& pdf, const QString& code) {
  return {test::pdfText(pdf).split('\n'), code};
}

bool endsWithWord(const QString& line, const QString& word) { return line.trimmed().endsWith(word); }

// No values give 0, so a section without rows expects a card of 0. The fixture's amounts are small
// whole numbers, which doubles add without error, so the tests can compare sums with EXPECT_EQ.
double sum(const std::vector<double>& values) {
  double total = 0;
  for (double v : values) total += v;
  return total;
}

// The column (its letter) whose cell on `row` reads `heading`; "-" when none does.
QString columnHeaded(const QMap<QString, QString>& cells, int row, const QString& heading) {
  // A key such as "B12" is split into the letter "B" and the row "12", which works for columns A
  // to Z. The "-" returned for a missing heading forms keys like "-3" that no sheet has, so
  // lookups with it find nothing and add 0.
  for (auto it = cells.begin(); it != cells.end(); ++it)
    if (it.value() == heading && it.key().mid(1) == QString::number(row)) return it.key().left(1);
  return QStringLiteral("-");
}
// The whole cell has to equal the text, in whichever column it stands.
bool rowHolds(const QMap<QString, QString>& cells, int row, const QString& text) {
  for (auto it = cells.begin(); it != cells.end(); ++it)
    if (it.value() == text && it.key().mid(1) == QString::number(row)) return true;
  return false;
}

struct Setting {
  // Also part of the test's name and of the image names, so it has to be unique and, as GoogleTest
  // asks, made of letters, digits and underscores.
  const char* name;
  bool amharic, ethiopian;
  QString baseCode;     // the settings' base currency; the display currency is always another one
  DateTime periodDate;  // a day of the reported month and year
};

class DocumentsAddUp : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    language_ = std::make_unique<test::ReportLanguage>(GetParam().amharic, GetParam().ethiopian);
    // The services are shared by the whole process. The copy is taken before the base currency and
    // the clock are replaced, and TearDown puts it back, so later tests do not inherit this
    // setting.
    saved_ = reportServices();
    reportServices().baseCurrencyCode = [code = GetParam().baseCode] { return code; };
    reportServices().clock = clock;
  }
  void TearDown() override {
    reportServices() = saved_;
    language_.reset();
  }
  // Every amount of the text is written in the base currency and none in another.
  void expectOnlyBaseCurrency(const PdfLines& text) {
    // The birr run looks for "$ 5", the dollar run for "5 Br". The word boundary keeps a longer
    // word that starts with "Br" from counting.
    const QRegularExpression other(GetParam().baseCode == "ETB" ? QStringLiteral("\\$ [0-9]") : QStringLiteral("[0-9] Br\\b"));
    EXPECT_FALSE(text.allText().contains(other)) << qPrintable(text.allText());
    EXPECT_FALSE(text.allText().contains(QRegularExpression("\\bnan\\b", QRegularExpression::CaseInsensitiveOption)));
    // Without this a text in which no amount could be read would pass the two checks above.
    EXPECT_FALSE(amountsIn(text.allText(), text.code).empty());
  }

  // 20 June 2025, four days after the last payment, so all payments lie in the past while c-now
  // still has months to run.
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(DateTime::utc(2025, 6, 20, 9));

 private:
  std::unique_ptr<test::ReportLanguage> language_;
  ReportServices saved_;
};

TEST_P(DocumentsAddUp, LedgerPdfAndWorkbook) {
  const ReportRecords records = fixture();
  const PdfMoney money = pdfMoneyForDocument();
  // Ties the document's currency to the service replaced in SetUp; the amounts below are read with
  // this code.
  ASSERT_EQ(money.code, GetParam().baseCode);
  auto pdf = buildRentalLedgerPdf(records, money, *clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), QStringLiteral("documents-ledger-") + GetParam().name, 1, 1);
  const PdfLines text = readPdf(pdf.value(), money.code);
  expectOnlyBaseCurrency(text);
  // One page run per contract, each opened by its header.
  std::vector<int> starts;
  // Each search starts one line after the last hit, so a header is not found twice, and the -1 of
  // find() ends the loop.
  for (int i = text.find(translate("rentalLedger") + " - "); i >= 0; i = text.find(translate("rentalLedger") + " - ", i + 1))
    starts.push_back(i);
  ASSERT_EQ(starts.size(), records.contracts.size());
  // The end of the text closes the last section: four contracts give five entries, and section c
  // runs from starts[c] up to starts[c + 1].
  starts.push_back(int(text.lines.size()));
  for (size_t c = 0; c + 1 < starts.size(); ++c) {
    SCOPED_TRACE("contract section " + std::to_string(c));
    std::vector<double> paid, resolved;
    for (int i = starts[c]; i < starts[c + 1]; ++i) {
      const auto amounts = amountsIn(text.lines[i], money.code);
      // A payment or expense row carries one amount. Lines with several, such as a line of cards,
      // would count sums as rows.
      if (amounts.size() != 1) continue;
      if (endsWithWord(text.lines[i], translate("paid"))) paid.push_back(amounts[0].value);
      if (endsWithWord(text.lines[i], translate("resolved"))) resolved.push_back(amounts[0].value);
    }
    const auto collected = text.card(translate("totalCollectedRent"), starts[c], starts[c + 1]);
    const auto resolvedCard = text.card(translate("totalResolvedExpenses"), starts[c], starts[c + 1]);
    const auto net = text.card(translate("netIncome"), starts[c], starts[c + 1]);
    // Stops here when a card was not found, before the values are dereferenced.
    ASSERT_TRUE(collected && resolvedCard && net);
    // For c-open the three payments of 1000 have to give a card of 3000.
    EXPECT_EQ(*collected, sum(paid)) << "collected rent is the paid rows";
    EXPECT_EQ(*resolvedCard, sum(resolved));
    EXPECT_EQ(*net, *collected - *resolvedCard);
  }

  // The workbook: each contract's rows, its total row and its summary block.
  auto bytes = buildLedgerWorkbook(records, *clock);
  ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
  const auto book = test::readWorkbook(bytes.value());
  ASSERT_GE(book.sheets.size(), 2);
  const auto& summary = book.sheets[0].cells;
  const auto& income = book.sheets[1].cells;
  // Filled in row order, so entry n of each belongs to the n-th contract block of the income
  // sheet.
  std::vector<double> summaryCollected, summaryResolved, summaryNet;
  for (int row = 1; row < 200; ++row) {
    const QString label = summary.value("A" + QString::number(row));
    const double value = summary.value("B" + QString::number(row)).toDouble();
    if (label == translate("totalCollectedRent")) summaryCollected.push_back(value);
    if (label == translate("totalResolvedExpenses")) summaryResolved.push_back(value);
    if (label == translate("totalRevenue")) summaryNet.push_back(value);
  }
  ASSERT_EQ(summaryCollected.size(), records.contracts.size());
  size_t block = 0;
  double paid = 0, resolved = 0;
  // The sheet is read as a run of blocks: a "due date" heading opens one and clears the sums, the
  // total row closes it and compares them. Rows between blocks are ignored.
  bool inRows = false;
  for (int row = 1; row < 400 && block < summaryCollected.size(); ++row) {
    const QString r = QString::number(row);
    if (income.value("A" + r) == translate("dueDate")) {
      inRows = true;
      paid = resolved = 0;
      continue;
    }
    if (!inRows) continue;
    // Tested before the adding below, so the total row is not counted into its own sum.
    if (income.value("B" + r) == translate("total")) {
      SCOPED_TRACE("workbook block " + std::to_string(block));
      EXPECT_EQ(income.value("C" + r).toDouble(), paid) << "the total row is the paid rows";
      EXPECT_EQ(income.value("H" + r).toDouble(), resolved);
      EXPECT_EQ(summaryCollected[block], paid);
      EXPECT_EQ(summaryResolved[block], resolved);
      // The workbook's summary labels the net figure as total revenue; it is compared as collected
      // rent less resolved expenses.
      EXPECT_EQ(summaryNet[block], paid - resolved);
      ++block;
      inRows = false;
      continue;
    }
    // A missing cell or "-" in column B marks a row without a payment, and its amount in C is left
    // out of the paid sum.
    if (income.contains("B" + r) && income.value("B" + r) != "-") paid += income.value("C" + r).toDouble();
    // Expenses share the rows with payments but do not depend on them, so H is added whatever B
    // holds. An empty cell reads as 0.
    resolved += income.value("H" + r).toDouble();
  }
  // Fails when the income sheet has fewer total rows than there are contracts, as the missing ones
  // were never compared.
  EXPECT_EQ(block, records.contracts.size());
}

TEST_P(DocumentsAddUp, FinancialPdfsAndWorkbooks) {
  const ReportRecords records = fixture();
  const PdfMoney money = pdfMoneyForDocument();
  for (ReportPeriodKind kind : {ReportPeriodKind::monthly, ReportPeriodKind::yearly}) {
    const bool yearly = kind == ReportPeriodKind::yearly;
    SCOPED_TRACE(yearly ? "yearly" : "monthly");
    const ReportPeriod period{kind, GetParam().periodDate};
    auto pdf = buildFinancialReportPdf(records, period, money, *clock);
    ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
    test::rasterizePdf(pdf.value(), QStringLiteral("documents-financial-%1-%2").arg(yearly ? "yearly" : "monthly", GetParam().name), 1, 1);
    const PdfLines text = readPdf(pdf.value(), money.code);
    expectOnlyBaseCurrency(text);
    const auto collected = text.card(translate("totalCollectedRent"));
    const auto resolvedCard = text.card(translate("totalResolvedExpenses"));
    const auto pendingCard = text.card(translate("totalPendingExpenses"));
    const auto net = text.card(translate("netIncome"));
    ASSERT_TRUE(collected && resolvedCard && pendingCard && net) << qPrintable(text.allText());
    // For March 2025 the payments dated in the month are 1000, 1000 and 1200 and the resolved
    // expense is 150, so 3200 less 150 leaves a net of 3050.
    EXPECT_EQ(*net, *collected - *resolvedCard);

    // Collected payments: the rows of each month, then its box.
    const int payments = text.find(translate("collectedPayments"));
    // Searched from the payments section on, so an earlier mention of the heading does not count.
    // The max() keeps the start in range when that section is missing, which the next assertion
    // reports.
    const int expenses = text.find(translate("propertyExpenses"), std::max(0, payments));
    ASSERT_GE(payments, 0);
    const QStringList captions{translate("income") + ":", translate("resolvedExpenses") + ":", translate("netIncome") + ":"};
    std::vector<double> rows;
    double incomes = 0, monthResolved = 0, monthNets = 0;
    int boxes = 0;
    for (int i = payments + 1; i < (expenses < 0 ? int(text.lines.size()) : expenses); ++i) {
      const auto amounts = amountsIn(text.lines[i], money.code);
      if (amounts.size() != 1) continue;
      const QString line = text.lines[i].trimmed();
      if (!line.startsWith(captions[0])) {
        // The other two captions of a box carry one amount as well. They are read together with
        // the income caption below and must not be taken for payment rows.
        if (!line.startsWith(captions[1]) && !line.startsWith(captions[2])) rows.push_back(amounts[0].value);
        continue;
      }
      int at = i;
      // Line i starts with this caption and holds an amount, so the search succeeds at once. `at`
      // then marks where the box begins, and the next two captions are searched from there.
      const double income = *text.caption(translate("income"), i, &at);
      // A missing caption becomes -1, which no correct sum gives, so the comparisons fail without
      // dereferencing an empty value.
      const double resolved = text.caption(translate("resolvedExpenses"), at).value_or(-1);
      const double monthNet = text.caption(translate("netIncome"), at).value_or(-1);
      SCOPED_TRACE("month box " + std::to_string(boxes));
      EXPECT_EQ(income, sum(rows)) << "a month's income is its rows";
      EXPECT_EQ(monthNet, income - resolved);
      incomes += income;
      monthResolved += resolved;
      monthNets += monthNet;
      // The next box stands for its own month, so its rows start from nothing.
      rows.clear();
      ++boxes;
    }
    // Without a box the loop would have compared nothing.
    EXPECT_GT(boxes, 0);
    EXPECT_EQ(incomes, *collected);
    EXPECT_EQ(monthResolved, *resolvedCard) << "every resolved expense stands in its month's box";
    EXPECT_EQ(monthNets, *net) << "the month nets add up to the net income";

    // Property expenses: each group's rows, then its box.
    ASSERT_GE(expenses, 0);
    // Rows are gathered by the status word at their end until the group's resolved total appears,
    // which closes the group and empties both lists.
    std::vector<double> resolvedRows, pendingRows;
    double groupsResolved = 0, groupsPending = 0;
    for (int i = expenses + 1; i < text.lines.size(); ++i) {
      const auto amounts = amountsIn(text.lines[i], money.code);
      if (amounts.size() != 1) continue;
      if (endsWithWord(text.lines[i], translate("resolved"))) resolvedRows.push_back(amounts[0].value);
      else if (endsWithWord(text.lines[i], translate("pending"))) pendingRows.push_back(amounts[0].value);
      else if (text.lines[i].trimmed().startsWith(translate("totalResolvedExpenses") + ":")) {
        int at = i;
        const double r = amounts[0].value;
        const double p = text.caption(translate("totalUnresolvedExpenses"), i, &at).value_or(-1);
        const double total = text.caption(translate("totalExpense"), at).value_or(-1);
        // A group with 250 and 150 resolved and 400 pending has to show 400, 400 and a total of
        // 800.
        EXPECT_EQ(r, sum(resolvedRows));
        EXPECT_EQ(p, sum(pendingRows));
        EXPECT_EQ(total, r + p);
        groupsResolved += r;
        groupsPending += p;
        resolvedRows.clear();
        pendingRows.clear();
      }
    }
    // Rows after the last group box would be missing from these sums, so the cards also show that
    // no group went uncounted.
    EXPECT_EQ(groupsResolved, *resolvedCard);
    EXPECT_EQ(groupsPending, *pendingCard);

    // The workbook: its summary against its month and pending sheets.
    auto bytes = buildFinancialReportWorkbook(records, period, *clock);
    ASSERT_TRUE(bytes.ok()) << bytes.failure().message;
    const auto book = test::readWorkbook(bytes.value());
    const auto& summary = book.sheets[0].cells;
    // The four figures are read from fixed cells, so a row added above them in the summary sheet
    // moves what is compared here.
    EXPECT_EQ(summary.value("B6").toDouble(), *collected);
    EXPECT_EQ(summary.value("B7").toDouble(), *resolvedCard);
    EXPECT_EQ(summary.value("B8").toDouble(), *pendingCard);
    EXPECT_EQ(summary.value("B9").toDouble(), *net);
    double sheetsPaid = 0, sheetsResolved = 0, sheetsPending = 0;
    // Starts at 1 because sheet 0 is the summary the others are checked against.
    for (int s = 1; s < book.sheetNames.size(); ++s) {
      const auto& cells = book.sheets[s].cells;
      if (book.sheetNames[s] == translate("pendingExpenses")) {
        const QString price = columnHeaded(cells, 1, translate("price"));
        // Runs to the first empty price cell. If the heading is missing no row is read, the sum
        // stays 0 and the comparison with the pending card shows it.
        for (int row = 2; cells.contains(price + QString::number(row)); ++row)
          sheetsPending += cells.value(price + QString::number(row)).toDouble();
        continue;
      }
      // Rent still due is not among the four figures compared here, and its sheet would otherwise
      // be read as a month.
      if (book.sheetNames[s] == translate("duePayments")) continue;
      // A month sheet: payments at the left, resolved expenses at the right, each with its total row.
      SCOPED_TRACE(book.sheetNames[s].toStdString());
      const QString amount = columnHeaded(cells, 2, translate("amount"));
      const QString price = columnHeaded(cells, 2, translate("price"));
      double paid = 0, resolved = 0;
      for (int row = 3; row < 100; ++row) {
        const QString r = QString::number(row);
        // The total row ends the reading before it is added. It may have a total on one side only,
        // so each side is compared just when its cell exists.
        if (rowHolds(cells, row, translate("total"))) {
          if (cells.contains(amount + r)) {
            EXPECT_EQ(cells.value(amount + r).toDouble(), paid);
          }
          if (cells.contains(price + r)) {
            EXPECT_EQ(cells.value(price + r).toDouble(), resolved);
          }
          break;
        }
        // The two lists may differ in length; where one has run out its cells are missing and add
        // 0.
        paid += cells.value(amount + r).toDouble();
        resolved += cells.value(price + r).toDouble();
      }
      sheetsPaid += paid;
      sheetsResolved += resolved;
    }
    EXPECT_EQ(sheetsPaid, *collected);
    EXPECT_EQ(sheetsResolved, *resolvedCard);
    EXPECT_EQ(sheetsPending, *pendingCard);
  }
}

TEST_P(DocumentsAddUp, TaxPdf) {
  const ReportRecords records = fixture();
  // Reads its currency from the test's setting and knows just ETB and USD; any other code has no
  // currency.
  TaxSettingsReader settings{.selectedCountryCode = [] { return std::string("ET"); },
                             .baseCurrencyCode = [code = GetParam().baseCode] { return code.toStdString(); },
                             .findCurrency = [](const std::string& code) -> std::optional<CurrencyInfo> {
                               if (code == "ETB") return CurrencyInfo{"ETB", "Ethiopian Birr", "Br"};
                               if (code == "USD") return CurrencyInfo{"USD", "US Dollar", "$"};
                               return std::nullopt;
                             }};
  TaxWorksheet sheet({GetParam().periodDate, records.payments, records.logs, settings});
  sheet.recalculate();
  // An expense that is in none of the records, added before the report data is built, so the
  // breakdown must also carry a row entered by hand.
  sheet.addAdditionalExpense({"x1", QStringLiteral("Insurance"), 300});
  const TaxReportData data = sheet.buildTaxReportData();
  const QString code = pdfMoneyForDocument().code;
  auto pdf = buildTaxReportPdf(code, GetParam().periodDate, data.toJson(), *clock);
  ASSERT_TRUE(pdf.ok()) << pdf.failure().message;
  test::rasterizePdf(pdf.value(), QStringLiteral("documents-tax-") + GetParam().name, 1, 1);
  const PdfLines text = readPdf(pdf.value(), code);
  expectOnlyBaseCurrency(text);
  const auto gross = text.card(translate("grossIncome"));
  const auto deductible = text.card(translate("deductibleExpenses"));
  const auto taxable = text.card(translate("taxableIncome"));
  const auto tax = text.card(translate("estimatedTax"));
  const auto net = text.card(translate("netIncomeAfterTax"));
  ASSERT_TRUE(gross && deductible && taxable && tax && net) << qPrintable(text.allText());
  // A page of zeros would satisfy the sums that follow.
  EXPECT_GT(*gross, 0);
  // The breakdown's rows add up to its total, which is the deductible card.
  const int head = text.find(translate("expenseBreakdown"));
  int totalLine = -1;
  // When the heading is missing, head is -1 and the loop does not run. totalLine then stays -1
  // too, and the assertion below fails.
  for (int i = head; i >= 0 && i < text.lines.size(); ++i)
    if (text.lines[i].contains(translate("totalDeductions"))) {
      totalLine = i;
      break;
    }
  ASSERT_GT(totalLine, head);
  std::vector<double> rows;
  // Takes the amounts strictly between heading and total line, so the total is not added to its
  // own rows.
  for (int i = head + 1; i < totalLine; ++i)
    for (const Amount& a : amountsIn(text.lines[i], code)) rows.push_back(a.value);
  const double total = amountsIn(text.lines[totalLine], code).at(0).value;
  EXPECT_EQ(total, sum(rows));
  // Compared without its sign, as the card may show the deduction as a negative amount; the tax
  // below is treated the same way.
  EXPECT_EQ(std::abs(*deductible), total);
  // Whole units on the page: each figure may be rounded by half a unit.
  EXPECT_NEAR(*taxable, *gross - total, 1);
  EXPECT_NEAR(*net, *gross - total - std::abs(*tax), 1.5) << "net income after tax";
}

// 20 March 2025 lies in a month with three payments and a resolved expense in either calendar, so
// the monthly reports have figures to add up. The third setting repeats the Gregorian run in
// dollars, which puts the symbol in front and adds decimals.
INSTANTIATE_TEST_SUITE_P(Calendars, DocumentsAddUp,
                         ::testing::Values(Setting{"gregorian_en", false, false, "ETB", day(2025, 3, 20)},
                                           Setting{"ethiopian_am", true, true, "ETB", day(2025, 3, 20)},
                                           Setting{"gregorian_en_usd_base", false, false, "USD", day(2025, 3, 20)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tenvora
