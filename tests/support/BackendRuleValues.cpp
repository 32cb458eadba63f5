// Dates and numbers a row may store: one form of each on every backend, whatever else a database would read.
#include "tests/support/BackendRules.h"

#include <tuple>

namespace tenvora::test::rules {

// Appends cases to the shared list and runs nothing itself. Two loops insert a fresh site as the
// landlord, one trying texts in a date column and the other trying values in a numeric column.
// Each expects the new row's key back when the value may be stored, and the invalid outcome
// otherwise. The last loop sends unacceptable values as updates to rows that already exist, and
// where a kept value is given it also checks the column afterwards.
void storedValueCases(std::vector<Case>& v) {
  const Answer invalid = outcome(Outcome::invalid);
  int n = 0;
  const auto site = [&](const std::string& column, const Json& value) {
    // The counter is captured by reference and runs on through both loops, so no two inserts share
    // a key: the 22 dates take pV1 to pV22 and the first number gets pV23.
    const std::string id = "pV" + std::to_string(++n);
    Json row = {{"property_id", id},       {"parent_id", nullptr},   {"user_id", "@owner"},
                {"property_name", "P " + id}, {"property_type", "site"}, {"owners", Json::array()}};
    // The rest of the row stays the same from case to case, so the answer turns on this one
    // column.
    row[column] = value;
    return std::make_pair(id, row);
  };
  struct DateCase {
    std::string text;
    bool stored;
  };
  // Some entries differ only in the calendar or the offset: 29 February is stored for 2024, a leap
  // year, but not for 2025, and +03:00 is accepted where +15:00 is not.
  const DateCase dates[] = {
      {"2026-01-05", true},
      {"2026-01-05T10:00", true},
      {"2026-01-05 10:00:00", true},
      {"2026-01-05T10:00:00.123456Z", true},
      {"2026-01-05T10:00:00+03:00", true},
      {"2024-02-29T00:00:00Z", true},
      {"infinity", false},
      {"-infinity", false},
      {"epoch", false},
      {"now", false},
      {"today", false},
      {"tomorrow", false},
      {"NaN", false},
      {"Jan 5 2026", false},
      {"20260105", false},
      {"2026-01-05T10:00:00 PST", false},
      {"2026-02-30", false},
      {"2025-02-29T00:00:00Z", false},
      {"0000-01-01T00:00:00Z", false},
      {"2026-01-05T24:00:00", false},
      {"2026-01-05T10:00:00+15:00", false},
      {"", false},
  };
  for (const auto& d : dates) {
    auto [id, row] = site("updated_at", d.text);
    v.push_back(Case{"stored values: a property's date-time \"" + d.text + "\"", Actor::owner, Op::insert, "properties",
                     id, row, {}, d.stored ? rows({id}) : invalid, {}});
  }
  struct NumberCase {
    std::string name;
    // Json rather than double, because a number may also arrive as text: "12" is stored, "NaN" is
    // not.
    Json value;
    bool stored;
  };
  const NumberCase numbers[] = {
      {"45.5", 45.5, true},     {"the text \"12\"", "12", true},       {"the text \"NaN\"", "NaN", false},
      {"the text \"Infinity\"", "Infinity", false},                    {"the text \"-Infinity\"", "-Infinity", false},
      {"the text \"inf\"", "inf", false},
  };
  for (const auto& c : numbers) {
    auto [id, row] = site("property_area", c.value);
    v.push_back(Case{"stored values: a property's area " + c.name, Actor::owner, Op::insert, "properties", id, row, {},
                     c.stored ? rows({id}) : invalid, {}});
  }
  // Changes are held to the same forms, and a refused one leaves the row as it was.
  for (const auto& [table, key, column, value, kept] :
       std::vector<std::tuple<std::string, std::string, std::string, Json, std::string>>{
           {"lease_payments", "payA", "actual_payed_date", "now", "(none)"},
           {"lease_payments", "payA", "paid_amount", "NaN", ""},
           {"lease_agreements", "aA", "rent_price", "Infinity", ""},
           {"property_logs", "lA", "amount", "-Infinity", "(none)"},
           {"lease_contracts", "cA", "contract_start_date", "epoch", "(none)"},
           {"lease_contracts", "cA", "contract_end_date", "infinity", "(none)"}}) {
    Case c{"stored values: " + table + "." + column + " changed to " + value.dump(), Actor::owner, Op::update, table,
           key, Json{{column, value}}, {}, invalid, {}};
    // Numbers read back in each backend's own spelling (100 or 100.0): only an empty column is compared.
    v.push_back(kept.empty() ? c : withAfter(c, table + "/" + key + "/" + column, kept));
  }
}

}  // namespace tenvora::test::rules
