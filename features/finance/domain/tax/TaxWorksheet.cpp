/*
 * Keeps the tax screen's inputs as texts and derives the tax from them. The constructor fills the
 * fields from the country's rules; recalculate() then sums the period's payments and expense logs
 * into the income and expense fields, and computeTax() parses the fields, subtracts the deduction
 * and applies a flat rate, one table row or slice-by-slice brackets. A setter that accepts its
 * input stores it and ends in computeTax(), so results follow the fields. Bracket edits also drop
 * the row's loaded record, which would otherwise override the text in table mode.
 * buildTaxReportData() copies the same state out.
 */
#include "features/finance/domain/tax/TaxWorksheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/calendar/DateArithmetic.h"
#include "core/foundation/Enums.h"
#include "core/l10n/AmountText.h"
#include "core/l10n/Translate.h"
#include "features/finance/domain/tax/RateTexts.h"
#include "features/finance/domain/tax/TaxMoney.h"

namespace tenvora {
namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The local calendar day of a date-time, so a record later on the period's last day still counts.
std::int64_t dayNumber(const DateTime& value) {
  const DateTime local = value.isUtc() ? value.toLocal() : value;
  return DateTime::daysFromCivil(local.year(), local.month(), local.day());
}

// Both end days count, and a record without a date belongs to no period.
bool withinDays(const std::optional<DateTime>& value, std::int64_t first, std::int64_t last) {
  if (!value) return false;
  const auto day = dayNumber(*value);
  return day >= first && day <= last;
}

double readAmount(const QString& text) { return parseAmountText(text); }
}  // namespace

// Order matters: countryCode_ is set before the rule lookups that take it, and settings_ before
// loadBrackets, which formats the row texts through it.
TaxWorksheet::TaxWorksheet(TaxWorksheetSetup setup)
    : settings_(std::move(setup.settings)), payments_(std::move(setup.payments)), logs_(std::move(setup.logs)) {
  periodStart_ = startOfYear(setup.yearDate);
  periodEnd_ = endOfYear(setup.yearDate);
  countryCode_ = settings_.selectedCountryCode ? settings_.selectedCountryCode() : std::string();
  noBooksAllowance_ = TaxCountryRules::noBooksAllowance(countryCode_);
  presumptiveNotes_ = TaxCountryRules::presumptiveNotes(countryCode_);
  individualFlatRate_ = TaxCountryRules::individualFlatRate(countryCode_);
  calculationMethod_ =
      individualFlatRate_ ? IndividualCalculationMethod::flatRate : IndividualCalculationMethod::brackets;
  loadBrackets(TaxCountryRules::taxBrackets(countryCode_));
  corporateRateField_ = wholePercentText(TaxCountryRules::corporateRate(countryCode_));
  // Without a country rate the field starts from 0.1, so a switch to the flat-rate method finds a
  // rate to read.
  flatRateField_ = wholePercentText(individualFlatRate_.value_or(0.1));
  standardRateField_ = noBooksAllowance_ ? wholePercentText(*noBooksAllowance_) : QStringLiteral("50");
  deductionMethod_ = DeductionMethod::itemized;
}

void TaxWorksheet::recalculate() {
  // A second run would let computeTotals overwrite income and expenses typed since the first.
  if (isCalculated_) return;
  computeTotals();
  computeTax();
  isCalculated_ = true;
}

CurrencyInfo TaxWorksheet::currency() const { return taxScreenCurrency(settings_); }

QString TaxWorksheet::formatTaxMoney(double amount, bool includeSymbol) const {
  // The qualifier is needed: unqualified, the name would find this member, which hides the free
  // function.
  return tenvora::formatTaxMoney(settings_, amount, includeSymbol);
}

QString TaxWorksheet::countryDisplayName() const {
  const auto name = TaxCountryRules::countryName(countryCode_);
  return QString::fromStdString(name.value_or(countryCode_));
}

double TaxWorksheet::income() const { return readAmount(incomeField_); }

// Overwrites both fields, including typed text. The sums are kept just as these texts, without a
// symbol, and computeTax reads them back from there, so it has to run afterwards.
void TaxWorksheet::computeTotals() {
  const auto first = dayNumber(periodStart_);
  const auto last = dayNumber(periodEnd_);
  double income = 0;
  for (const auto& payment : payments_)
    if (withinDays(payment.actualPayedDate, first, last)) income += payment.paidAmount.value_or(0);
  double expenses = 0;
  for (const auto& log : logs_) {
    // A log without a type is skipped like one of another type; a missing amount in an expense
    // counts as 0.
    if (!log.logType || readLogType(*log.logType) != LogType::expense) continue;
    if (withinDays(log.resolvedAt, first, last)) expenses += log.amount.value_or(0);
  }
  incomeField_ = formatTaxMoney(income, false);
  propertyExpensesField_ = formatTaxMoney(expenses, false);
}

// Gives one bracket per editor row in the same order, so callers may use one index for both. In
// table mode an untouched row returns its loaded record; otherwise the texts are parsed, a rate of
// "12.5" becoming 0.125.
std::vector<TaxBracket> TaxWorksheet::bracketRows() const {
  std::vector<TaxBracket> out;
  out.reserve(rows_.size());
  for (const auto& row : rows_) {
    if (useDeductionTable_ && row.loaded) {
      out.push_back(*row.loaded);
      continue;
    }
    out.push_back({.min = readAmount(row.min),
                   .max = row.max == kOpenMax ? kInfinity : readAmount(row.max),
                   .rate = readAmount(row.rate) / 100,
                   .deduction = readAmount(row.deduction)});
  }
  return out;
}

// Works from the current fields and choices alone and replaces all the result members together. It
// does not touch the fields, so it can be repeated at will.
void TaxWorksheet::computeTax() {
  const double income = this->income();
  double deductible = 0;
  double tax = 0;
  // Stays in place when the bracket methods find nothing to tax.
  QString formula = translate(QStringLiteral("noTaxPayable"));

  double additional = 0;
  for (const auto& expense : additionalExpenses_) additional += expense.amount;
  additionalExpensesTotal_ = additional;

  // The standard method replaces the itemized costs altogether: with a rate of 50 and an income of
  // 10,000 it deducts 5,000, whatever expenses are entered. The additional total above is still
  // updated for display.
  if (showsStandardDeduction()) {
    deductible = readAmount(standardRateField_) / 100 * income;
  } else {
    deductible = readAmount(propertyExpensesField_) + additional;
  }
  // Refunds can make income or the expenses negative; a negative deduction would raise the tax.
  deductible = std::max(0.0, deductible);
  // Deductions above the income leave 0 to tax, not a negative amount: 80,000 less 100,000 gives
  // 0. The full 100,000 is still stored as the deduction, so netIncome() can go below zero.
  const double taxable = std::max(0.0, income - deductible);

  const auto flat = [&](const QString& field) {
    const double percent = readAmount(field);
    tax = taxable * percent / 100;
    formula = formatTaxMoney(taxable) + QStringLiteral(" * ") + wholeNumberText(percent / 100 * 100) +
              QStringLiteral("%");
  };
  // The owner type decides first; calculationMethod_ has no effect on the tax of a corporate
  // owner.
  if (ownerType_ == OwnerType::corporate) {
    flat(corporateRateField_);
  } else if (calculationMethod_ == IndividualCalculationMethod::flatRate) {
    flat(flatRateField_);
  } else {
    bracketsTax(bracketRows(), taxable, tax, formula);
  }

  taxableIncome_ = taxable;
  deductibleExpenses_ = deductible;
  // A row's deduction can exceed its tax, as with 1,000 at 10% less 150, which gives -50; that,
  // like an infinite or NaN result, is stored as 0.
  calculatedTax_ = std::isfinite(tax) && tax > 0 ? tax : 0;
  appliedFormula_ = formula;
}

void TaxWorksheet::bracketsTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax,
                               QString& formula) const {
  if (useDeductionTable_) tableTax(brackets, taxable, tax, formula);
  else progressiveTax(brackets, taxable, tax, formula);
}

// Taxes the whole income at the rate of one row, then subtracts that row's fixed deduction, which
// makes up for the lower rates below. With 0 to 1,000 at 0% and 1,001 to 5,000 at 10% less 100, an
// income of 3,000 gives 300 - 100 = 200.
void TaxWorksheet::tableTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax,
                            QString& formula) const {
  const TaxBracket* match = nullptr;
  // The first row that contains the income wins, so an income equal to a max shared with the next
  // row's min takes the lower row.
  for (const auto& bracket : brackets) {
    if (bracket.min <= taxable && taxable <= bracket.max) {
      match = &bracket;
      break;
    }
  }
  // Between one row's max and the next row's min (11,600.5 on a scale stepping by 1) no row
  // contains the income: it belongs to the highest row it has reached.
  if (!match) {
    // There is no break, so the last row reached is kept; this is the highest one as long as the
    // rows ascend.
    for (const auto& bracket : brackets)
      if (bracket.min <= taxable) match = &bracket;
  }
  // Income below every min leaves the caller's tax of 0 and its formula text unchanged.
  if (!match) return;
  tax = taxable * match->rate - match->deduction;
  formula = QStringLiteral("(") + formatTaxMoney(taxable) + QStringLiteral(" * ") + shortestPercentText(match->rate) +
            QStringLiteral("%) - ") + formatTaxMoney(match->deduction);
}

// Taxes each slice of the income at its own row's rate; the deduction column is not read. With 0
// to 1,000 at 0% and 1,001 to 5,000 at 10%, an income of 3,000 has slices of 1,000 and 2,000 and a
// tax of 200.
void TaxWorksheet::progressiveTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax,
                                  QString& formula) const {
  double running = 0;
  QStringList parts;
  for (size_t i = 0; i < brackets.size(); ++i) {
    const auto& bracket = brackets[i];
    // A slice starts where the row below ended, so the unit between 11,600 and 11,601 is taxed.
    const double lower = i == 0 ? bracket.min : brackets[i - 1].max;
    // Stopping here relies on ascending rows: once a slice starts at or above the income, later
    // ones do too.
    if (lower >= taxable) break;
    const double slice = (taxable < bracket.max ? taxable : bracket.max) - lower;
    // A max at or below the row's lower bound leaves no width, and a negative slice would reduce
    // the tax.
    if (slice <= 0) continue;
    const double sliceTax = slice * bracket.rate;
    running += sliceTax;
    // Slices taxed at 0% stay out of the formula; if no part remains, the caller's text stands.
    if (sliceTax > 0)
      parts << QStringLiteral("(") + formatTaxMoney(slice) + QStringLiteral(" * ") +
                   shortestPercentText(bracket.rate) + QStringLiteral("%)");
  }
  tax = running;
  if (!parts.isEmpty()) formula = parts.join(QStringLiteral(" + "));
}

void TaxWorksheet::loadBrackets(const std::vector<TaxBracket>& brackets) {
  const auto& source = brackets.empty() ? TaxCountryRules::ethiopianBrackets() : brackets;
  rows_.clear();
  for (const auto& bracket : source) {
    rows_.push_back({.min = formatTaxMoney(bracket.min, false),
                     .max = std::isinf(bracket.max) ? kOpenMax : formatTaxMoney(bracket.max, false),
                     .rate = oneDecimalPercentText(bracket.rate),
                     .deduction = formatTaxMoney(bracket.deduction, false),
                     .sliceTax = QStringLiteral("0"),
                     .slider = std::clamp(bracket.rate * 100, 0.0, kSliderMax),
                     .loaded = bracket});
  }
}

// Shows the tax on each row's full width, independent of the income: 1,000 to 5,000 at 10% gives
// 400. An open row has no finite width and gets dashes. In table mode the texts are left as they
// are.
void TaxWorksheet::refreshSliceTaxes() {
  if (!isCustom()) return;
  const auto brackets = bracketRows();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto& b = brackets[i];
    if (std::isinf(b.max)) rows_[i].sliceTax = QStringLiteral("---");
    else if (b.max - b.min < 0) rows_[i].sliceTax = formatTaxMoney(0);
    else rows_[i].sliceTax = formatTaxMoney((b.max - b.min) * b.rate);
  }
}

// Inserts a 0% row just before the last one and moves the last row's min up to follow it. If the
// row above ends at 10,000, the new row runs from 10,000.01 to 60,000.01 and the last starts at
// 60,000.02, before formatting. Two rows are needed, since the new min continues from the
// second-last max.
void TaxWorksheet::addBracketRow() {
  const int n = int(rows_.size());
  if (n < 2) return;
  const double newMin = readAmount(rows_[n - 2].max) + kBoundaryStep;
  const double newMax = newMin + kAddedBracketWidth;
  // Done before the insertion, while n - 1 is still the index of the last row.
  rows_[n - 1].min = formatTaxMoney(newMax + kBoundaryStep, false);
  rows_[n - 1].loaded.reset();
  rows_.insert(rows_.begin() + (n - 1), BracketEditorRow{.min = formatTaxMoney(newMin, false),
                                                         .max = formatTaxMoney(newMax, false),
                                                         .rate = QStringLiteral("0"),
                                                         .deduction = QStringLiteral("0"),
                                                         .sliceTax = QStringLiteral("0"),
                                                         .slider = 0,
                                                         .loaded = std::nullopt});
  refreshSliceTaxes();
  computeTax();
}

bool TaxWorksheet::removeBracketRow(int index) {
  if (index <= 0 || index >= int(rows_.size()) - 1) return false;
  rows_.erase(rows_.begin() + index);
  // After the erase this index holds the row that followed, which exists because the last row
  // cannot be removed. Its min is pulled down to close the gap: with 1,000 as the max above, it
  // becomes 1,000.01 before formatting.
  rows_[index].min = formatTaxMoney(readAmount(rows_[index - 1].max) + kBoundaryStep, false);
  rows_[index].loaded.reset();
  refreshSliceTaxes();
  computeTax();
  return true;
}

void TaxWorksheet::setPeriod(const DateTime& start, const DateTime& end) {
  periodStart_ = start;
  periodEnd_ = end;
  // The totals come first because computeTax reads the fields they fill; typed income and expenses
  // are replaced by those of the new period.
  computeTotals();
  computeTax();
}

void TaxWorksheet::setOwnerType(OwnerType type) {
  ownerType_ = type;
  computeTax();
}

void TaxWorksheet::setDeductionMethod(DeductionMethod method) {
  // Without an allowance the method cannot change.
  if (!noBooksAllowance_) method = DeductionMethod::itemized;
  deductionMethod_ = method;
  computeTax();
}

void TaxWorksheet::setCalculationMethod(IndividualCalculationMethod method) {
  calculationMethod_ = method;
  computeTax();
}

void TaxWorksheet::setUseDeductionTable(bool useTable) {
  if (useTable) {
    useDeductionTable_ = true;
    // Reloading discards all custom rows and edits, and gives every row its loaded record again.
    loadBrackets(TaxCountryRules::taxBrackets(countryCode_));
  } else {
    // Has to be cleared before refreshSliceTaxes, which returns at once in table mode.
    useDeductionTable_ = false;
    // From here on the rows are what the user sees and edits.
    for (auto& row : rows_) row.loaded.reset();
    refreshSliceTaxes();
  }
  computeTax();
}

void TaxWorksheet::setIncomeText(const QString& text) {
  incomeField_ = text;
  computeTax();
}

void TaxWorksheet::setPropertyExpensesText(const QString& text) {
  propertyExpensesField_ = text;
  computeTax();
}

void TaxWorksheet::setStandardRateText(const QString& text) {
  standardRateField_ = text;
  computeTax();
}

void TaxWorksheet::setCorporateRateText(const QString& text) {
  corporateRateField_ = text;
  computeTax();
}

void TaxWorksheet::setFlatRateText(const QString& text) {
  flatRateField_ = text;
  computeTax();
}

// The max of the row above is not adjusted, so in custom mode a gap or overlap made here shows up
// in bracketRowErrors().
void TaxWorksheet::setBracketMinText(int row, const QString& text) {
  if (!inRange(row)) return;
  rows_[row].min = text;
  rows_[row].loaded.reset();
  // The row's width changed, so its tax on slice would be stale.
  refreshSliceTaxes();
  computeTax();
}

void TaxWorksheet::setBracketMaxText(int row, const QString& text) {
  if (!inRange(row)) return;
  rows_[row].max = text;
  rows_[row].loaded.reset();
  // Custom rows stay joined: a max of 20,000 sets the next min to 20,000.01, before formatting. In
  // table mode the next row is not moved.
  if (isCustom()) {
    if (inRange(row + 1)) {
      rows_[row + 1].min = formatTaxMoney(readAmount(text) + kBoundaryStep, false);
      rows_[row + 1].loaded.reset();
    }
    refreshSliceTaxes();
  }
  computeTax();
}

void TaxWorksheet::setBracketRateText(int row, const QString& text) {
  if (!inRange(row)) return;
  rows_[row].rate = text;
  rows_[row].loaded.reset();
  bool ok = false;
  const double typed = text.toDouble(&ok);
  rows_[row].slider = std::clamp(ok && std::isfinite(typed) ? typed : 0.0, 0.0, kSliderMax);
  refreshSliceTaxes();
  computeTax();
}

// Slice taxes do not depend on the deduction, so they need no refresh.
void TaxWorksheet::setBracketDeductionText(int row, const QString& text) {
  if (!inRange(row)) return;
  rows_[row].deduction = text;
  rows_[row].loaded.reset();
  computeTax();
}

void TaxWorksheet::setBracketSlider(int row, double percent) {
  if (!inRange(row)) return;
  rows_[row].slider = std::clamp(percent, 0.0, kSliderMax);
  // The text is made from the limited slider value, so dragging cannot set a rate above 60, though
  // typing can.
  rows_[row].rate = wholeNumberText(rows_[row].slider);
  rows_[row].loaded.reset();
  refreshSliceTaxes();
  computeTax();
}

void TaxWorksheet::addAdditionalExpense(AdditionalExpense expense) {
  additionalExpenses_.push_back(std::move(expense));
  computeTax();
}

// The new entry brings its own id, so when that differs the old id no longer finds it.
bool TaxWorksheet::replaceAdditionalExpense(const std::string& id, AdditionalExpense expense) {
  const auto it = std::find_if(additionalExpenses_.begin(), additionalExpenses_.end(),
                               [&](const AdditionalExpense& e) { return e.id == id; });
  if (it == additionalExpenses_.end()) return false;
  *it = std::move(expense);
  computeTax();
  return true;
}

void TaxWorksheet::removeAdditionalExpense(const std::string& id) {
  std::erase_if(additionalExpenses_, [&](const AdditionalExpense& e) { return e.id == id; });
  computeTax();
}

std::optional<QString> TaxWorksheet::validateBracketValue(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) {
    if (text.isEmpty()) return std::nullopt;
    return QStringLiteral("Invalid number");
  }
  if (value < 0) return QStringLiteral("Cannot be negative");
  if (value > 100) return QStringLiteral("Exceeds 100%");
  return std::nullopt;
}

std::optional<QString> TaxWorksheet::validatePercentField(const QString& text) {
  if (readAmount(text) > 100) return QStringLiteral("Exceeds 100%");
  return std::nullopt;
}

std::vector<std::optional<QString>> TaxWorksheet::bracketRowErrors() const {
  // Table mode reports no errors but still returns one entry per row, so row indexes stay valid.
  if (!isCustom()) return std::vector<std::optional<QString>>(rows_.size());
  return checkBracketRanges(bracketRows());
}

// Each row gets at most one message, from the first test it fails. After a max of 11,600, a min of
// 11,600.01 or 11,601 passes, 11,599 overlaps and 11,602 leaves a gap.
std::vector<std::optional<QString>> TaxWorksheet::checkBracketRanges(const std::vector<TaxBracket>& brackets) {
  std::vector<std::optional<QString>> errors(brackets.size());
  for (size_t i = 0; i < brackets.size(); ++i) {
    const QString row = QString::number(i + 1);
    // Messages count rows from 1, so the zero-based i is already the number of the row above: at i
    // = 2 they name rows 3 and 2.
    const QString previous = QString::number(i);
    const auto& b = brackets[i];
    if (b.min > b.max) {
      errors[i] = translate(QStringLiteral("bracketMaxBelowMin"), {}, {{QStringLiteral("row"), row}});
    } else if (i > 0 && b.min < brackets[i - 1].max) {
      errors[i] = translate(QStringLiteral("bracketOverlapsPrevious"), {},
                            {{QStringLiteral("row"), row}, {QStringLiteral("previous"), previous}});
    } else if (i > 0 && b.min > brackets[i - 1].max + 1) {
      errors[i] = translate(QStringLiteral("bracketGapAfterPrevious"), {},
                            {{QStringLiteral("row"), row}, {QStringLiteral("previous"), previous}});
    }
  }
  return errors;
}

std::optional<QString> TaxWorksheet::inputProblem() const {
  const std::pair<const char*, const QString*> percentFields[]{{"standardRate", &standardRateField_},
                                                               {"flatTaxRate", &corporateRateField_},
                                                               {"flatTaxRate", &flatRateField_}};
  const bool individual = ownerType_ == OwnerType::individual;
  // Runs parallel to percentFields, so both lists need the same order. A hidden field is skipped:
  // a corporate rate of 150 does not block an individual's report.
  const bool fieldShown[]{individual && showsStandardDeduction() && noBooksAllowance_.has_value(), !individual,
                          individual && calculationMethod_ == IndividualCalculationMethod::flatRate};
  for (size_t i = 0; i < std::size(percentFields); ++i) {
    if (!fieldShown[i]) continue;
    if (const auto error = validatePercentField(*percentFields[i].second))
      return translate(QString::fromLatin1(percentFields[i].first)) + QStringLiteral(": ") + *error;
  }
  if (individual && calculationMethod_ == IndividualCalculationMethod::brackets) {
    for (const auto& error : bracketRowErrors())
      if (error) return error;
  }
  return std::nullopt;
}

TaxReportData TaxWorksheet::buildTaxReportData() {
  // Brings the results up to date without computeTotals, which would replace typed income and
  // expenses with the recorded sums.
  computeTax();
  TaxReportData data;
  data.startDate = periodStart_;
  data.endDate = periodEnd_;
  data.ownerType = ownerType_;
  data.deductionMethod = deductionMethod_;
  data.totalYearlyIncome = income();
  data.totalYearlyPropertyExpenses = readAmount(propertyExpensesField_);
  for (const auto& expense : additionalExpenses_)
    data.additionalExpenses.push_back({expense.description.toStdString(), expense.amount});
  // This is the deduction actually applied, so under the standard method it is the percentage of
  // income, not the sum of the listed expenses.
  data.totalYearlyExpenses = deductibleExpenses_;
  data.expensesDeducted = calculationMethod_ == IndividualCalculationMethod::brackets;
  data.taxableIncome = taxableIncome_;
  data.calculatedTax = calculatedTax_;
  data.netIncome = netIncome();
  data.appliedFormula = appliedFormula_.toStdString();
  // The list stays empty for a corporate owner or a flat rate, where no bracket entered the tax.
  if (ownerType_ == OwnerType::individual && calculationMethod_ == IndividualCalculationMethod::brackets)
    data.taxBrackets = bracketRows();
  // Fields hold percentages and the report holds fractions: "30" becomes 0.3.
  data.corporateRate = readAmount(corporateRateField_) / 100;
  if (calculationMethod_ == IndividualCalculationMethod::flatRate) data.individualFlatRate = readAmount(flatRateField_) / 100;
  data.standardDeductionRate = readAmount(standardRateField_) / 100;
  data.isPiecewiseCalculation = !useDeductionTable_;
  data.taxCountryConfig = {.countryCode = countryCode_,
                           .countryName = TaxCountryRules::countryName(countryCode_),
                           .individualNoBooksAllowancePercent = noBooksAllowance_,
                           .presumptiveNotes = presumptiveNotes_};
  return data;
}

}  // namespace tenvora
