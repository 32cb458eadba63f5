/*
 * Converts text to whole and real numbers and wide integers back to text. Both readers trim ASCII
 * white space first, then demand that the rest of the text fits the form, and return none on a
 * stray character instead of a partial value. The character checks do not depend on the locale.
 */
#include "features/property/domain/WholeNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tenvora {
namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}
}  // namespace

std::optional<std::int64_t> readWholeNumber(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Blank text and a lone sign both end here.
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative value so the 64-bit minimum reads too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    const int digit = c - '0';
    // Checked before multiplying, so the step below cannot overflow. At value -922337203685477580
    // the digit 8 still fits and gives the minimum, while 9 makes the bound -922337203685477579
    // and is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // 9223372036854775808 without a minus has no signed 64-bit form, and negating the minimum would
  // overflow.
  if (value == kMin) return std::nullopt;
  return -value;
}

std::string wideToText(WideInt value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  std::string digits;
  while (value != 0) {
    const int d = static_cast<int>(value % 10);
    // The remainder of a negative value is zero or negative, so the sign is dropped digit by
    // digit; negating the whole value first would overflow at the 128-bit minimum. -305 collects
    // "5", "0", "3", "-" and is reversed on return.
    digits.push_back(static_cast<char>('0' + (d < 0 ? -d : d)));
    value /= 10;
  }
  if (negative) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

std::string pad(WideInt x, std::size_t width) {
  std::string text = wideToText(x);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::optional<double> readRealText(std::string_view text) {
  text = trimmed(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  // Only the plain decimal form: from_chars alone would also take "inf", "nan" and hexadecimal.
  std::size_t i = 0, digits = 0;
  while (i < body.size() && isDigit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
  }
  // Digits on either side of the point count together, so "5." and ".5" pass and "." does not.
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  // from_chars takes a leading minus but no plus. The digit check above ensures that text is not
  // empty here.
  std::string_view number = text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // "1e999" has a valid form but ends here with a range error.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tenvora
