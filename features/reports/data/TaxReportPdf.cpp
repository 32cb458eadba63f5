/*
 * Turns the tax screen's report map into a PDF in two phases. First MapReader pulls out every
 * value, noting the first one of a wrong kind, and a single check afterwards rejects the map. Then
 * the blocks are appended in print order: header, summary cards, configuration, deductions,
 * calculation and disclaimer, and handed to the renderer. The income, tax and total figures are
 * printed as the map gives them; the standard deduction is the one amount computed here.
 */
#include "features/reports/data/TaxReportPdf.h"

#include <cmath>
#include <limits>

#include "core/calendar/DateDisplay.h"
#include "core/data/models/RowFields.h"
#include "core/l10n/Translate.h"
#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfDocument.h"
#include "core/pdf/PdfFonts.h"

namespace tenvora {
namespace {

const QColor kDark("#2C3E50"), kBlue("#3498DB"), kStripe("#F8F9FA"), kLines("#E9ECEF"), kSecondary("#6C757D"),
    kGreen("#28A745"), kPurple("#8E44AD"), kOrange("#E67E22"), kRed("#C0392B");
// Upper limit of a bracket that has none; the range column tests for it with isinf.
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// Reads typed values of the report map, remembering the first key of a wrong kind.
class MapReader {
 public:
  // Keeps a reference, so the map must outlive the reader.
  explicit MapReader(const Json& map) : map_(map) {}
  // Gives nullptr for anything that is not an object, which the typed readers treat like a missing
  // key: they take the fallback and record no error.
  const Json* field(const Json& obj, const char* key) {
    return obj.is_object() ? rowField(obj, key) : nullptr;
  }
  double number(const Json& obj, const char* key, double fallback) {
    const Json* v = field(obj, key);
    if (!v) return fallback;
    // The comma expression records the error and still returns the fallback, so reading goes on
    // and the caller needs no check after each value.
    if (!v->is_number()) return fail(key, "a number"), fallback;
    return v->get<double>();
  }
  // Keeps "absent" apart from 0: a flat rate of 0 is still a flat rate, while a missing one means
  // that brackets apply.
  std::optional<double> optionalNumber(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) return fail(key, "a number"), std::nullopt;
    return v->get<double>();
  }
  QString text(const Json& obj, const char* key, const QString& fallback) {
    const Json* v = field(obj, key);
    if (!v) return fallback;
    if (!v->is_string()) return fail(key, "a text"), fallback;
    return QString::fromStdString(v->get<std::string>());
  }
  // A string that does not parse is reported just like a value that is not a string.
  DateTime date(const char* key, const DateTime& fallback) {
    const Json* v = field(map_, key);
    if (!v) return fallback;
    std::optional<DateTime> parsed;
    if (v->is_string()) parsed = DateTime::parse(v->get<std::string>());
    if (!parsed) return fail(key, "a date"), fallback;
    return *parsed;
  }
  bool flag(const char* key) {
    const Json* v = field(map_, key);
    if (!v) return false;
    if (!v->is_boolean()) return fail(key, "true or false"), false;
    return v->get<bool>();
  }
  // nullptr means either missing or of a wrong kind. Callers skip the list in both cases, and only
  // the second sets the error.
  const Json* list(const char* key) {
    const Json* v = field(map_, key);
    if (!v) return nullptr;
    if (!v->is_array()) return fail(key, "a list"), nullptr;
    return v;
  }
  const Json* object(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return nullptr;
    if (!v->is_object()) return fail(key, "a map"), nullptr;
    return v;
  }
  const Json& map() const { return map_; }
  // Must be checked once reading is done and before the values are used, since a wrong value has
  // been replaced by its fallback.
  std::optional<std::string> error;

 private:
  void fail(const char* key, const char* kind) {
    // A later error never replaces the first. A text under "netIncome" gives: Tax report:
    // "netIncome" is not a number.
    if (!error) error = std::string("Tax report: \"") + key + "\" is not " + kind;
  }
  const Json& map_;
};

// Rates are fractions, so 0.125 stands for 12.5%. The defaults describe a bracket from 0 without
// an upper limit.
struct Bracket {
  double min = 0, max = kInfinite, rate = 0, deduction = 0;
};
struct Expense {
  QString description;
  double amount = 0;
};

// Whole percents, halves rounded away from zero: 0.125 becomes "13". The bracket table does its
// own formatting to keep one decimal.
QString percent(double fraction) { return QString::number(std::round(fraction * 100), 'f', 0); }

}  // namespace

QString capitalizeFirst(const QString& text) {
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() + text.mid(1);
}

Result<QByteArray> buildTaxReportPdf(const QString& code, const DateTime& yearDate, const Json& data, const Clock& clock,
                                     const PdfAssets& assets) {
  // Without this test each lookup would come back empty and a report full of defaults would be
  // printed instead of an error.
  if (!data.is_object()) return Failure::server("Tax report: the report data is not a map");
  MapReader read(data);
  // Both ends fall back to the same date, so a map without dates prints a period that starts and
  // ends on it.
  const DateTime start = read.date("startDate", yearDate);
  const DateTime end = read.date("endDate", yearDate);
  // The values may carry their enum's name: "OwnerType.corporate" becomes "corporate", and a bare
  // "corporate" stays as it is. The comparisons below rely on the short form.
  const QString ownerType = read.text(data, "ownerType", "OwnerType.individual").replace("OwnerType.", "");
  const QString method = read.text(data, "deductionMethod", "DeductionMethod.itemized").replace("DeductionMethod.", "");
  const double income = read.number(data, "totalYearlyIncome", 0);
  const double propertyExpenses = read.number(data, "totalYearlyPropertyExpenses", 0);
  const double totalExpenses = read.number(data, "totalYearlyExpenses", 0);
  const double taxable = read.number(data, "taxableIncome", 0);
  const double tax = read.number(data, "calculatedTax", 0);
  const double net = read.number(data, "netIncome", 0);
  const QString formula = read.text(data, "appliedFormula", "");
  const double corporateRate = read.number(data, "corporateRate", 0);
  const std::optional<double> individualFlatRate = read.optionalNumber(data, "individualFlatRate");
  const double standardRate = read.number(data, "standardDeductionRate", 0);
  const bool piecewise = read.flag("isPiecewiseCalculation");
  QString countryName;
  if (const Json* config = read.object(data, "taxCountryConfig")) countryName = read.text(*config, "countryName", "");
  std::vector<Expense> additional;
  if (const Json* list = read.list("additionalExpenses"))
    for (const Json& e : *list) {
      if (!e.is_object()) {
        // value_or keeps an error noted earlier, so the first problem is the one reported. Reading
        // can stop here because the report fails anyway.
        read.error = read.error.value_or("Tax report: an entry of \"additionalExpenses\" is not a map");
        break;
      }
      additional.push_back({read.text(e, "description", "-"), read.number(e, "amount", 0)});
    }
  std::vector<Bracket> brackets;
  if (const Json* list = read.list("taxBrackets"))
    for (const Json& b : *list) {
      if (!b.is_object()) {
        read.error = read.error.value_or("Tax report: an entry of \"taxBrackets\" is not a map");
        break;
      }
      // Braced initializers are evaluated left to right, so when several fields are wrong the
      // error names the first in this order.
      brackets.push_back({read.number(b, "min", 0), read.number(b, "max", kInfinite), read.number(b, "rate", 0),
                          read.number(b, "deduction", 0)});
    }
  // The one exit for all wrong values. It comes before fonts and icon are loaded, so bad data
  // fails without reading an asset.
  if (read.error) return Failure::server(*read.error);

  const PdfFonts fonts = assets.fonts.isEmpty() ? loadPdfFonts() : loadPdfFonts(assets.fonts);
  const PdfTextStyle body = pdfTextStyle(fonts, kDark, 9);
  const PdfTextStyle bar = pdfTextStyle(fonts, Qt::white, 10, PdfSlant::normal, PdfWeight::bold);
  const PdfTextStyle headerBase = pdfTextStyle(fonts, kDark, 20, PdfSlant::normal, PdfWeight::bold);
  const PdfTextStyle label = pdfTextStyle(fonts, kSecondary, 9, PdfSlant::normal, PdfWeight::bold);
  const auto amount = [&](double v) { return formatPdfAmount(code, v); };

  auto icon = loadReportIcon(assets.icon);
  if (!icon) return icon.failure();
  const PdfTextStyle secondary = body.withColor(kSecondary);
  auto right = pdfColumn(
      {pdfText(translate("yearlyTaxReport"), secondary.withBold().withSize(14), PdfAlign::right), pdfGap(4),
       pdfRuns({{translate("taxPeriod") + ": ", secondary.withBold().withSize(10)},
                {formatAppDate(start) + " - " + formatAppDate(end), secondary.withSize(10)}},
               PdfAlign::right),
       pdfGap(2), pdfText(generatedOnText(clock), secondary.withSize(9), PdfAlign::right)},
      PdfCross::end);
  std::vector<PdfBlock> blocks{pdfHeaderRow(pdfHeaderBrand(icon.value(), headerBase, kSecondary, 10), right, 0), pdfGap(15)};

  auto sectionBar = [&](const char* key, const QColor& fill) { return reportSectionBar(translate(key), fill, bar, 8, 4); };
  // The amount style is derived from the body style, so only its colour varies from card to card.
  auto card = [&](const char* key, const QString& text, const QColor& accent, const QColor& amountColor) {
    return reportSummaryCard(translate(key), text, accent, body, body.withColor(amountColor).withSize(14).withBold(), 4);
  };
  blocks.push_back(sectionBar("financialSummary", kBlue));
  blocks.push_back(pdfGap(10));
  // The minus signs on this row and the next are plain text before the formatted amount; the
  // values are neither negated nor checked against each other.
  blocks.push_back(pdfRow({flexItem(card("grossIncome", amount(income), kBlue, kDark)),
                           flexItem(card("deductibleExpenses", "- " + amount(totalExpenses), kOrange, kDark))},
                          10, PdfCross::stretch));
  blocks.push_back(pdfGap(10));
  blocks.push_back(pdfRow({flexItem(card("taxableIncome", amount(taxable), kBlue, kDark)),
                           flexItem(card("estimatedTax", "- " + amount(tax), kRed, kDark)),
                           flexItem(card("netIncomeAfterTax", amount(net), kGreen, kGreen))},
                          10, PdfCross::stretch));
  blocks.push_back(pdfGap(20));

  // Configuration: texts holding a blank come back from translate() as they are, so the
  // suffixed taxpayer and standard-method texts print in English.
  QString methodText = method;
  // A rate of 0.2 gives "standard (20%)"; other methods are shown without a rate.
  if (method == "standard") methodText += " (" + percent(standardRate) + "%)";
  // The order decides: a corporate owner shows the corporate rate even if an individual flat rate
  // is present, and a flat rate wins over brackets. The piecewise flag affects nothing but this
  // label.
  QString ownerText = ownerType;
  if (ownerType == "corporate") ownerText += " (Flat Rate: " + percent(corporateRate) + "%)";
  else if (individualFlatRate) ownerText += " (Flat Rate: " + percent(*individualFlatRate) + "%)";
  else ownerText += piecewise ? " (Custom Brackets)" : " (Standard Brackets)";
  blocks.push_back(sectionBar("taxConfiguration", kSecondary));
  blocks.push_back(pdfGap(10));
  // Capitalizing follows translate() because the lookup needs the key as it is, for instance
  // "individual".
  blocks.push_back(pdfRow({flexItem(pdfText(translate("taxpayerType") + ":", label), 1),
                           flexItem(pdfText(capitalizeFirst(translate(ownerText)), body), 2),
                           flexItem(pdfText(translate("deductionMethod") + ":", label), 1),
                           flexItem(pdfText(capitalizeFirst(translate(methodText)), body), 2)},
                          0, PdfCross::start));
  blocks.push_back(pdfGap(20));

  blocks.push_back(sectionBar("expenseBreakdown", kPurple));
  blocks.push_back(pdfGap(10));
  std::vector<PdfTableRow> breakdown;
  breakdown.push_back({{pdfTextCell(translate("description"), bar), pdfTextCell(translate("amount"), bar, PdfAlign::right)}, kDark});
  // The standard method replaces the itemized rows with one computed row: income 50000 at 0.2
  // shows 10000. Additional expenses are then left out, though a malformed entry among them has
  // already failed the report.
  if (method == "standard") {
    breakdown.push_back({{pdfTextCell(translate("standardDeduction") + " (" + percent(standardRate) + "% of Income)", body),
                          pdfTextCell(amount(income * standardRate), body, PdfAlign::right)},
                         kStripe});
  } else {
    breakdown.push_back({{pdfTextCell(translate("propertyExpenses"), body), pdfTextCell(amount(propertyExpenses), body, PdfAlign::right)},
                         kStripe});
    // Starts with white because the property row above is striped; the bracket table starts with
    // the stripe, as its first row follows the dark header.
    for (size_t i = 0; i < additional.size(); ++i)
      breakdown.push_back({{pdfTextCell(additional[i].description, body),
                            pdfTextCell(amount(additional[i].amount), body, PdfAlign::right)},
                           i % 2 == 0 ? QColor(Qt::white) : kStripe});
  }
  // The total comes from "totalYearlyExpenses", not from adding up the rows above. The rule
  // belongs to the inner box, so the outer padding of 5 keeps it off the cell's edges.
  breakdown.push_back({{pdfTextCell(translate("totalDeductions"), body.withBold(), PdfAlign::right),
                        pdfBox(pdfBox(pdfText(amount(totalExpenses), body.withBold(), PdfAlign::right),
                                      {.top = {1, Qt::black}, .padding = {0, 2, 0, 0}}),
                               {.padding = {5, 5, 5, 5}})},
                       std::nullopt});
  blocks.push_back(std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{false, 3}, {false, 1}}, std::move(breakdown),
                                              pdfTableBorder(kLines), 1));
  blocks.push_back(pdfGap(20));

  blocks.push_back(sectionBar("calculationMethod", kDark));
  blocks.push_back(pdfGap(10));
  // The list alone chooses the layout: without brackets the formula stands in a box, otherwise it
  // follows the table in small italics. Neither the owner type nor a flat rate is asked.
  if (brackets.empty()) {
    PdfBoxStyle box{.fill = kStripe, .radius = 5, .padding = {10, 10, 10, 10}};
    // Changes the style in place, so it has to run before the style is passed to pdfBox.
    pdfBoxBorder(box, kLines);
    blocks.push_back(pdfBox(pdfColumn({pdfText(translate("appliedFormula") + ":", body.withBold()), pdfGap(5),
                                       pdfText(formula, body.withSize(10))}),
                            box));
  } else {
    blocks.push_back(keptWithNext(pdfText(translate("taxBracketsUsed"), body.withBold())));
    blocks.push_back(pdfGap(5));
    std::vector<PdfTableRow> table;
    table.push_back({{pdfHeaderCell(translate("range"), bar), pdfHeaderCell(translate("rate"), bar),
                      pdfHeaderCell(translate("deduction"), bar)},
                     kDark});
    for (size_t i = 0; i < brackets.size(); ++i) {
      const Bracket& b = brackets[i];
      // A bracket without a maximum reads "Over" its minimum, the others "minimum - maximum". The
      // rate keeps one decimal, so 0.125 prints as "12.5%".
      const QString range = std::isinf(b.max) ? "Over " + amount(b.min) : amount(b.min) + " - " + amount(b.max);
      table.push_back({{pdfTextCell(range, body), pdfTextCell(QString::number(b.rate * 100, 'f', 1) + "%", body, PdfAlign::center),
                        pdfTextCell(amount(b.deduction), body, PdfAlign::right)},
                       i % 2 == 0 ? kStripe : QColor(Qt::white)});
    }
    blocks.push_back(std::make_shared<PdfTable>(std::vector<PdfColumnWidth>{{false, 1}, {false, 1}, {false, 1}},
                                                std::move(table), pdfTableBorder(kLines), 1));
    blocks.push_back(pdfGap(10));
    blocks.push_back(pdfText(translate("appliedFormula") + ":", body.withBold()));
    blocks.push_back(pdfText(formula, body.withSize(8).withItalic()));
  }
  blocks.push_back(pdfGap(30));

  const PdfTextStyle small = body.withColor(kSecondary).withSize(8);
  std::vector<PdfBlock> disclaimer{
      pdfText("Disclaimer:", small.withBold()),
      pdfText("This report is generated based on the data entered and the tax configuration selected. It is for "
              "estimation purposes only and does not constitute official financial or legal advice. Please consult "
              "with a certified tax professional for official filing.",
              small)};
  // Empty when the map has no country configuration or that has no name; the line and its gap are
  // then both dropped.
  if (!countryName.isEmpty()) {
    disclaimer.push_back(pdfGap(4));
    disclaimer.push_back(pdfText("Tax Jurisdiction: " + countryName, small.withItalic()));
  }
  PdfBoxStyle box{.fill = kStripe, .radius = 5, .padding = {10, 10, 10, 10}};
  pdfBoxBorder(box, kLines);
  blocks.push_back(pdfBox(pdfColumn(std::move(disclaimer)), box));
  return renderPdfDocument(
      blocks, [&](int page, int pages) { return pdfPageFooter(page, pages, body, kSecondary); }, {},
      translate("yearlyTaxReport"));
}

}  // namespace tenvora
