#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tenvora {

// Wide enough for any 64-bit reading plus a successor, so "next number" never wraps.
using WideInt = __int128;

// A decimal whole number: surrounding white space ignored, one leading "+" or "-"; anything else, an empty
// text or a value outside the signed 64-bit range gives none.
std::optional<std::int64_t> readWholeNumber(std::string_view text);

std::string wideToText(WideInt value);
// The decimal text of x, left-padded with "0" to at least `width` characters (never cut).
std::string pad(WideInt x, std::size_t width);
// x mod m in 0..m-1, also for negative x (m positive).
inline std::int64_t floorMod(WideInt x, std::int64_t m) {
  const WideInt r = x % m;
  return static_cast<std::int64_t>(r < 0 ? r + m : r);
}

// The real number a text spells (decimal, optional exponent, white space around ignored); none for
// anything else, "nan" and "inf" included, or a value out of the double range.
std::optional<double> readRealText(std::string_view text);

}  // namespace tenvora
