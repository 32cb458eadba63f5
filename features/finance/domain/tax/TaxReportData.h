#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"
#include "features/finance/domain/tax/TaxChoices.h"
#include "features/finance/domain/tax/TaxCountryRules.h"

namespace tenvora {

struct TaxReportExpense {
  std::string description;
  double amount = 0;
  bool operator==(const TaxReportExpense&) const = default;
};

struct TaxReportCountryConfig {
  std::string countryCode;  // as the settings hold it
  std::optional<std::string> countryName;
  std::optional<double> individualNoBooksAllowancePercent;
  std::optional<std::string> presumptiveNotes;
  bool operator==(const TaxReportCountryConfig&) const = default;
};

// What the tax screen hands to the tax report. Amounts are in the base currency, unconverted;
// rates are fractions.
struct TaxReportData {
  DateTime startDate;
  DateTime endDate;
  OwnerType ownerType = OwnerType::individual;
  DeductionMethod deductionMethod = DeductionMethod::itemized;
  double totalYearlyIncome = 0;
  double totalYearlyPropertyExpenses = 0;
  std::vector<TaxReportExpense> additionalExpenses;
  double totalYearlyExpenses = 0;
  bool expensesDeducted = false;
  double taxableIncome = 0;
  double calculatedTax = 0;
  double netIncome = 0;
  std::string appliedFormula;
  std::vector<TaxBracket> taxBrackets;  // the open row's max is +infinity
  double corporateRate = 0;
  std::optional<double> individualFlatRate;
  double standardDeductionRate = 0;
  bool isPiecewiseCalculation = false;
  TaxReportCountryConfig taxCountryConfig;

  bool operator==(const TaxReportData&) const = default;

  // The keys in the report's order; dates as ISO-8601 text, enumerations as "OwnerType.individual",
  // the open bracket's "max" as null (JSON has no infinity).
  Json toJson() const;
};

}  // namespace tenvora
