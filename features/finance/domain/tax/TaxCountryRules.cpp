/*
 * Holds a compiled table of rental tax rules for four countries and answers lookups by country
 * code. The getters go through rulesFor, which upper-cases the code and searches a table built on
 * first use. A code that is not found gives an empty answer, except that the corporate rate and
 * the brackets have fallbacks.
 */
#include "features/finance/domain/tax/TaxCountryRules.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

namespace tenvora {
namespace {
constexpr double kOpen = std::numeric_limits<double>::infinity();

std::string upper(std::string_view code) {
  // Works on a copy, as the view may point at text the caller still uses. The lambda takes
  // unsigned char because toupper is undefined for negative values other than EOF.
  std::string out(code);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return out;
}

const std::map<std::string, TaxCountryRule>& table() {
  // Each bracket's deduction is the previous one plus the previous max times the step in rate,
  // which makes income x rate - deduction equal the tax built up bracket by bracket. For "US", the
  // third is 232 + 47150 x (0.22 - 0.12) = 4947. Changing a limit or a rate therefore means
  // recomputing the deductions from there upwards.
  static const std::map<std::string, TaxCountryRule> rules{
      {"ET",
       {.countryName = "Ethiopia",
        .corporateRate = 0.3,
        .individualFlatRate = std::nullopt,
        .corporateFlatAppliesToRental = true,
        .individualNoBooksAllowancePercent = 0.5,
        .hasPresumptive = true,
        .presumptiveNotes = "Ethiopia grants a 50% deemed expense deduction on gross rental income if no proper "
                            "books of account are maintained (Federal Income Tax Proclamation).",
        .taxBrackets = TaxCountryRules::ethiopianBrackets()}},
      {"TZ",
       {.countryName = "Tanzania",
        .corporateRate = 0.3,
        .individualFlatRate = 0.1,
        .corporateFlatAppliesToRental = true,
        .individualNoBooksAllowancePercent = std::nullopt,
        .hasPresumptive = true,
        .presumptiveNotes = "For individuals, a 10% withholding tax on gross rent, collected by the tenant, is the "
                            "final tax. Tax brackets and expense deductions do not apply.",
        .taxBrackets = {{0, 3240000, 0, 0},
                        {3240001, 6240000, 0.08, 259200},
                        {6240001, 9120000, 0.2, 1008000},
                        {9120001, 12000000, 0.25, 1464000},
                        {12000001, kOpen, 0.3, 2064000}}}},
      {"ZW",
       {.countryName = "Zimbabwe",
        .corporateRate = 0.25,
        .individualFlatRate = std::nullopt,
        .corporateFlatAppliesToRental = true,
        .individualNoBooksAllowancePercent = std::nullopt,
        .hasPresumptive = true,
        .presumptiveNotes = "Zimbabwe taxes rental income under normal income tax rules with expense deductions; "
                            "ZIMRA also applies presumptive taxes on certain lettings.",
        .taxBrackets = {{0, 9996, 0, 0},
                        {9997, 36000, 0.2, 1999.2},
                        {36001, 120000, 0.25, 3799.2},
                        {120001, 240000, 0.3, 9799.2},
                        {240001, 360000, 0.35, 21799.2},
                        {360001, kOpen, 0.4, 39799.2}}}},
      {"US",
       {.countryName = "United States",
        .corporateRate = 0.21,
        .individualFlatRate = std::nullopt,
        .corporateFlatAppliesToRental = true,
        .individualNoBooksAllowancePercent = std::nullopt,
        .hasPresumptive = false,
        .presumptiveNotes = "US rental income is reported on Schedule E with actual expense deductions only; no "
                            "flat percentage deduction applies.",
        .taxBrackets = {{0, 11600, 0.1, 0},
                        {11601, 47150, 0.12, 232},
                        {47151, 100525, 0.22, 4947},
                        {100526, 191950, 0.24, 6957.5},
                        {191951, 243725, 0.32, 22313.5},
                        {243726, 609350, 0.35, 29625.25},
                        {609351, kOpen, 0.37, 41812.25}}}},
  };
  return rules;
}
}  // namespace

const std::vector<TaxBracket>& TaxCountryRules::ethiopianBrackets() {
  // Being a local static, the list is ready whenever the rule table asks for it while being built.
  // Worked example: 50000 falls in the third bracket, so the tax is 50000 x 0.2 - 6000 = 4000, the
  // same as 24000 x 0.15 plus 2000 x 0.2.
  static const std::vector<TaxBracket> list{{0, 24000, 0, 0},
                                            {24000.01, 48000, 0.15, 3600},
                                            {48000.01, 84000, 0.2, 6000},
                                            {84000.01, 120000, 0.25, 10200},
                                            {120000.01, 168000, 0.3, 16200},
                                            {168000.01, kOpen, 0.35, 24600}};
  return list;
}

// The pointer leads into the static table, so callers may keep it and must not free it. "et" and
// "ET" find the same entry.
const TaxCountryRule* TaxCountryRules::rulesFor(std::string_view code) {
  const auto& rules = table();
  const auto it = rules.find(upper(code));
  return it == rules.end() ? nullptr : &it->second;
}

// Gives a number for any code: "zw" gives 0.25, a code outside the table gives 0.3. A caller that
// must tell the two cases apart has to use rulesFor.
double TaxCountryRules::corporateRate(std::string_view code) {
  const auto* rule = rulesFor(code);
  return rule ? rule->corporateRate : kFallbackCorporateRate;
}

// Empty both for an unknown code and for a country without a flat rate: "TZ" gives 0.1, "US" gives
// nothing.
std::optional<double> TaxCountryRules::individualFlatRate(std::string_view code) {
  const auto* rule = rulesFor(code);
  return rule ? rule->individualFlatRate : std::nullopt;
}

// The value is a fraction in spite of the field's name: "ET" gives 0.5, meaning 50%. The other
// three countries have none.
std::optional<double> TaxCountryRules::noBooksAllowance(std::string_view code) {
  const auto* rule = rulesFor(code);
  return rule ? rule->individualNoBooksAllowancePercent : std::nullopt;
}

std::optional<std::string> TaxCountryRules::presumptiveNotes(std::string_view code) {
  const auto* rule = rulesFor(code);
  return rule ? std::optional<std::string>(rule->presumptiveNotes) : std::nullopt;
}

std::optional<std::string> TaxCountryRules::countryName(std::string_view code) {
  const auto* rule = rulesFor(code);
  return rule ? std::optional<std::string>(rule->countryName) : std::nullopt;
}

// An unknown code still gets a usable scale, although countryName and presumptiveNotes return
// nothing for it. The result is a copy, so changing it leaves the shared table as it is.
std::vector<TaxBracket> TaxCountryRules::taxBrackets(std::string_view code) {
  const auto* rule = rulesFor(code);
  if (!rule || rule->taxBrackets.empty()) return ethiopianBrackets();
  return rule->taxBrackets;
}

}  // namespace tenvora
