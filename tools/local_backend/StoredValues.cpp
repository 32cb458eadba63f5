/*
 * Decides whether a date-time or a number may be stored; a date must fit the pattern first and
 * then the calendar.
 */
#include "tools/local_backend/StoredValues.h"

#include <cmath>
#include <regex>

namespace tenvora::local {

bool storableDateTime(const std::string& text) {
  static const std::regex form(kStoredDateTimePattern, std::regex::extended);
  if (!std::regex_match(text, form)) return false;
  // The pattern has fixed the digits at these positions, so std::stoi cannot throw.
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The pattern alone accepts 2023-02-29: February allows 28 + 0 days in 2023, but 28 + 1 in 2024.
  return year >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool storableNumber(double value) { return std::isfinite(value); }

bool storableNumberText(const std::string& text) {
  static const std::regex form("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$", std::regex::extended);
  return std::regex_match(text, form);
}

}  // namespace tenvora::local
