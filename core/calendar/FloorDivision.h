#pragma once

namespace tenvora {

// Division rounding towards negative infinity, and the remainder that goes with it (never negative for
// a positive divisor): month and year stepping backwards needs both.
template <class Int>
constexpr Int floorDiv(Int a, Int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

template <class Int>
constexpr Int floorMod(Int a, Int b) {
  return a - floorDiv(a, b) * b;
}

}  // namespace tenvora
