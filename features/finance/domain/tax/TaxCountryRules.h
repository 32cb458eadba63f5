#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvora {

// One bracket of a country's scale; rates are fractions, the open top bracket has max +infinity.
struct TaxBracket {
  double min = 0;
  double max = 0;
  double rate = 0;
  double deduction = 0;  // subtracted from taxable income x rate in the table method

  bool operator==(const TaxBracket&) const = default;
};

// The compiled rental-income rules of one country.
struct TaxCountryRule {
  std::string countryName;
  double corporateRate = 0;
  std::optional<double> individualFlatRate;
  bool corporateFlatAppliesToRental = false;  // carried, read by no calculation
  std::optional<double> individualNoBooksAllowancePercent;
  bool hasPresumptive = false;  // carried, read by no calculation
  std::string presumptiveNotes;  // fixed English
  std::vector<TaxBracket> taxBrackets;  // lowest first
};

// The fixed table of ET, TZ, ZW and US. Every lookup upper-cases the code first.
class TaxCountryRules {
 public:
  static constexpr double kFallbackCorporateRate = 0.3;

  // None for a code the table lacks.
  static const TaxCountryRule* rulesFor(std::string_view code);
  static double corporateRate(std::string_view code);
  static std::optional<double> individualFlatRate(std::string_view code);
  static std::optional<double> noBooksAllowance(std::string_view code);
  static std::optional<std::string> presumptiveNotes(std::string_view code);
  static std::optional<std::string> countryName(std::string_view code);
  // A copy of the country's list; the "ET" list for a code the table lacks or a country without one.
  static std::vector<TaxBracket> taxBrackets(std::string_view code);
  static const std::vector<TaxBracket>& ethiopianBrackets();
};

}  // namespace tenvora
