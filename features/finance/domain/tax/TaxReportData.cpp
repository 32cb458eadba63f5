/*
 * Turns the report data into one JSON object, with arrays for the expenses and brackets and a
 * nested object for the country. Nothing is computed or rounded here: numbers go out as held, and
 * just the dates, enumerations, absent values and an infinite max change form.
 */
#include "features/finance/domain/tax/TaxReportData.h"

#include <cmath>

namespace tenvora {
namespace {
// An absent value still gets its key, with null, so the set of keys is the same in every report.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A row from 5,000 up at 10% with an infinite max gives min 5000, max null and rate 0.1.
Json bracketJson(const TaxBracket& bracket) {
  Json row = Json::object();
  row["min"] = bracket.min;
  row["max"] = std::isinf(bracket.max) ? Json(nullptr) : Json(bracket.max);
  row["rate"] = bracket.rate;
  row["deduction"] = bracket.deduction;
  return row;
}
}  // namespace

Json TaxReportData::toJson() const {
  Json map = Json::object();
  map["startDate"] = startDate.toIso8601();
  map["endDate"] = endDate.toIso8601();
  map["ownerType"] = enumTextForm(ownerType);
  map["deductionMethod"] = enumTextForm(deductionMethod);
  map["totalYearlyIncome"] = totalYearlyIncome;
  map["totalYearlyPropertyExpenses"] = totalYearlyPropertyExpenses;
  Json expenses = Json::array();
  for (const auto& expense : additionalExpenses) {
    Json entry = Json::object();
    entry["description"] = expense.description;
    entry["amount"] = expense.amount;
    // The entry is moved from here, so each pass has to build its own.
    expenses.push_back(std::move(entry));
  }
  map["additionalExpenses"] = std::move(expenses);
  map["totalYearlyExpenses"] = totalYearlyExpenses;
  map["expensesDeducted"] = expensesDeducted;
  map["taxableIncome"] = taxableIncome;
  map["calculatedTax"] = calculatedTax;
  map["netIncome"] = netIncome;
  map["appliedFormula"] = appliedFormula;
  Json brackets = Json::array();
  for (const auto& bracket : taxBrackets) brackets.push_back(bracketJson(bracket));
  map["taxBrackets"] = std::move(brackets);
  map["corporateRate"] = corporateRate;
  map["individualFlatRate"] = orNull(individualFlatRate);
  map["standardDeductionRate"] = standardDeductionRate;
  map["isPiecewiseCalculation"] = isPiecewiseCalculation;
  Json config = Json::object();
  config["countryCode"] = taxCountryConfig.countryCode;
  config["countryName"] = orNull(taxCountryConfig.countryName);
  config["individualNoBooksAllowancePercent"] = orNull(taxCountryConfig.individualNoBooksAllowancePercent);
  config["presumptiveNotes"] = orNull(taxCountryConfig.presumptiveNotes);
  map["taxCountryConfig"] = std::move(config);
  return map;
}

}  // namespace tenvora
