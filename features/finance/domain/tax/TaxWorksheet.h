#pragma once
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"
#include "core/foundation/DateTime.h"
#include "core/platform/countries/CurrencyInfo.h"
#include "features/finance/domain/tax/TaxChoices.h"
#include "features/finance/domain/tax/TaxCountryRules.h"
#include "features/finance/domain/tax/TaxReportData.h"
#include "features/finance/domain/tax/TaxSettingsReader.h"

namespace tenvora {

// An expense the user adds by hand.
struct AdditionalExpense {
  std::string id;  // a new version-4 UUID each time the entry is saved
  QString description;
  double amount = 0;
  bool operator==(const AdditionalExpense&) const = default;
};

// One row of the bracket editor: the texts of its fields and its slider.
struct BracketEditorRow {
  QString min;
  QString max;  // "∞" on the open row
  QString rate;  // percent
  QString deduction;
  QString sliceTax = QStringLiteral("0");
  double slider = 0;  // percent, 0..60
  // The rule table's record while the row is as loaded in the default configuration: the
  // computation reads these exact values, not the whole-unit texts shown.
  std::optional<TaxBracket> loaded;
};

struct TaxWorksheetSetup {
  DateTime yearDate;
  std::vector<Payment> payments;
  std::vector<PropertyLog> logs;
  TaxSettingsReader settings;
};

// Everything the tax screen holds, as texts and values, and the computation over it; no widgets.
// Each change ends with a new computation, as the screen's fields and buttons do.
class TaxWorksheet {
 public:
  static constexpr double kSliderMax = 60;
  static constexpr double kAddedBracketWidth = 50000;
  static constexpr double kBoundaryStep = 0.01;
  static inline const QString kOpenMax = QStringLiteral("∞");

  // Period, country, rules, methods and fields as the screen opens; nothing computed yet.
  explicit TaxWorksheet(TaxWorksheetSetup setup);

  // The first computation: the period's totals, then the tax; later calls do nothing.
  void recalculate();
  bool isCalculated() const { return isCalculated_; }

  // Money in the screen currency, looked up at every call.
  CurrencyInfo currency() const;
  QString formatTaxMoney(double amount, bool includeSymbol = true) const;

  // The income and expense fields from the period's records.
  void computeTotals();
  void computeTax();
  // The editor rows read as brackets (percent texts as fractions, "∞" as +infinity).
  std::vector<TaxBracket> bracketRows() const;
  // Replaces every row; an empty list loads the Ethiopian scale.
  void loadBrackets(const std::vector<TaxBracket>& brackets);
  void refreshSliceTaxes();
  void addBracketRow();
  // Middle rows only; false (nothing changed) for the first, the last or an index out of range.
  bool removeBracketRow(int index);

  // Choices.
  void setPeriod(const DateTime& start, const DateTime& end);
  void setOwnerType(OwnerType type);
  void setDeductionMethod(DeductionMethod method);
  void setCalculationMethod(IndividualCalculationMethod method);
  // true: the country's scale by the table method; false: custom rows taxed slice by slice.
  void setUseDeductionTable(bool useTable);

  // Typing into the fields.
  void setIncomeText(const QString& text);
  void setPropertyExpensesText(const QString& text);
  void setStandardRateText(const QString& text);
  void setCorporateRateText(const QString& text);
  void setFlatRateText(const QString& text);
  void setBracketMinText(int row, const QString& text);
  void setBracketMaxText(int row, const QString& text);
  void setBracketRateText(int row, const QString& text);
  void setBracketDeductionText(int row, const QString& text);
  void setBracketSlider(int row, double percent);

  // Additional expenses.
  void addAdditionalExpense(AdditionalExpense expense);
  // Puts the entry in the place of the one with the id; false when there is none.
  bool replaceAdditionalExpense(const std::string& id, AdditionalExpense expense);
  void removeAdditionalExpense(const std::string& id);

  // The error text of a bracket rate field, or none.
  static std::optional<QString> validateBracketValue(const QString& text);
  // The error text of a percent field (standard, corporate, flat rate), or none.
  static std::optional<QString> validatePercentField(const QString& text);
  // In custom mode, per row, why its range is refused (overlap, gap, max below min), or none.
  std::vector<std::optional<QString>> bracketRowErrors() const;
  // Each min at most its max; each next min within [previous max, previous max + 1], the + 1
  // admitting scales that step by whole units.
  static std::vector<std::optional<QString>> checkBracketRanges(const std::vector<TaxBracket>& brackets);
  // The first reason the summary and the report are refused, as a message; none when the inputs hold.
  std::optional<QString> inputProblem() const;

  // Computes the tax once more and returns the report data.
  TaxReportData buildTaxReportData();

  // State read by the screen.
  const DateTime& periodStart() const { return periodStart_; }
  const DateTime& periodEnd() const { return periodEnd_; }
  const std::string& countryCode() const { return countryCode_; }
  // The rule table's name of the country, or its code when the table lacks it.
  QString countryDisplayName() const;
  const std::optional<double>& noBooksAllowance() const { return noBooksAllowance_; }
  const std::optional<std::string>& presumptiveNotes() const { return presumptiveNotes_; }
  const std::optional<double>& individualFlatRate() const { return individualFlatRate_; }
  OwnerType ownerType() const { return ownerType_; }
  DeductionMethod deductionMethod() const { return deductionMethod_; }
  IndividualCalculationMethod calculationMethod() const { return calculationMethod_; }
  bool useDeductionTable() const { return useDeductionTable_; }
  const QString& incomeField() const { return incomeField_; }
  const QString& propertyExpensesField() const { return propertyExpensesField_; }
  const QString& standardRateField() const { return standardRateField_; }
  const QString& corporateRateField() const { return corporateRateField_; }
  const QString& flatRateField() const { return flatRateField_; }
  const std::vector<BracketEditorRow>& bracketEditorRows() const { return rows_; }
  const std::vector<AdditionalExpense>& additionalExpenses() const { return additionalExpenses_; }
  double additionalExpensesTotal() const { return additionalExpensesTotal_; }
  double taxableIncome() const { return taxableIncome_; }
  double deductibleExpenses() const { return deductibleExpenses_; }
  double calculatedTax() const { return calculatedTax_; }
  const QString& appliedFormula() const { return appliedFormula_; }
  double income() const;
  // income - deductible expenses - tax; may be negative.
  double netIncome() const { return income() - deductibleExpenses_ - calculatedTax_; }
  bool showsStandardDeduction() const {
    return ownerType_ == OwnerType::individual && deductionMethod_ == DeductionMethod::standard;
  }

 private:
  bool inRange(int row) const { return row >= 0 && row < int(rows_.size()); }
  bool isCustom() const { return !useDeductionTable_; }
  void bracketsTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax, QString& formula) const;
  void tableTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax, QString& formula) const;
  void progressiveTax(const std::vector<TaxBracket>& brackets, double taxable, double& tax, QString& formula) const;

  TaxSettingsReader settings_;
  std::vector<Payment> payments_;
  std::vector<PropertyLog> logs_;
  DateTime periodStart_;
  DateTime periodEnd_;
  std::string countryCode_;
  std::optional<double> noBooksAllowance_;
  std::optional<std::string> presumptiveNotes_;
  std::optional<double> individualFlatRate_;
  OwnerType ownerType_ = OwnerType::individual;
  DeductionMethod deductionMethod_ = DeductionMethod::itemized;
  IndividualCalculationMethod calculationMethod_ = IndividualCalculationMethod::brackets;
  bool useDeductionTable_ = true;
  QString incomeField_ = QStringLiteral("0");
  QString propertyExpensesField_ = QStringLiteral("0");
  QString standardRateField_;
  QString corporateRateField_;
  QString flatRateField_;
  std::vector<BracketEditorRow> rows_;
  std::vector<AdditionalExpense> additionalExpenses_;
  double additionalExpensesTotal_ = 0;
  double taxableIncome_ = 0;
  double deductibleExpenses_ = 0;
  double calculatedTax_ = 0;
  QString appliedFormula_;
  bool isCalculated_ = false;
};

}  // namespace tenvora
