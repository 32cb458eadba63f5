/*
 * Turns a month number into its English or Amharic name by indexing fixed tables. Both name sets
 * go through one bounds-checked lookup, so a number outside a table gives an empty string instead
 * of a read past its end.
 */
#include "core/calendar/MonthNames.h"

#include <array>

namespace tenvora {
namespace {
constexpr std::array<const char*, 12> kGregorian = {"January", "February", "March",     "April",   "May",      "June",
                                                    "July",    "August",   "September", "October", "November", "December"};

constexpr std::array<const char*, 13> kEthiopianFull = {
    "መስከረም", "ጥቅምት", "ኅዳር", "ታኅሳስ", "ጥር", "የካቲት", "መጋቢት", "ሚያዝያ", "ግንቦት", "ሰኔ", "ኃምሌ", "ነሐሴ", "ጷጉሜን"};

constexpr std::array<const char*, 13> kEthiopianShortSource = {
    "መስከረም", "ጥቅምት", "ህዳር", "ታህሳስ", "ጥር", "የካቲት", "መጋቢት", "ሚያዝያ", "ግንቦት", "ሰኔ", "ሀምሌ", "ነሐሴ", "ጳጉሜን"};

// N comes from the table, so the same check accepts 1..12 for the English names and 1..13 for the
// Ethiopian ones.
template <std::size_t N>
QString pick(const std::array<const char*, N>& names, int month) {
  if (month < 1 || month > static_cast<int>(N)) return {};
  return QString::fromUtf8(names[static_cast<std::size_t>(month - 1)]);
}
}  // namespace

QString gregorianMonthName(int month) { return pick(kGregorian, month); }

// The first three letters of an empty name are still empty, so a month out of range stays empty
// here too.
QString gregorianMonthAbbreviation(int month) { return gregorianMonthName(month).left(3); }

QString ethiopianMonthName(int month) { return pick(kEthiopianFull, month); }

QString ethiopianShortMonthSource(int month) { return pick(kEthiopianShortSource, month); }

}  // namespace tenvora
