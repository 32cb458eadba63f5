/*
 * Folds each term into a list of partials whose exact sum is the running total, and rounds only
 * when value() reads it. Infinities and NaN never enter the partials: they move counters, which
 * value() checks first, so taking one out again undoes it.
 */
#include "core/foundation/ExactSum.h"

#include <cmath>
#include <limits>

namespace tenvora {

void ExactSum::addTerm(double x, int count) {
  if (std::isnan(x)) {
    nans_ += count;
    return;
  }
  if (std::isinf(x)) {
    (x > 0 ? positiveInfinities_ : negativeInfinities_) += count;
    return;
  }
  if (count < 0) x = -x;
  std::size_t i = 0;
  for (double y : partials_) {
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    // With the larger magnitude in x, lo is exactly what rounding lost: 1e16 + 1 gives hi 1e16 and
    // lo 1.
    const double hi = x + y;
    const double lo = y - (hi - x);
    if (lo != 0.0) partials_[i++] = lo;
    x = hi;
  }
  partials_.resize(i);
  if (x != 0.0) partials_.push_back(x);
}

void ExactSum::add(const ExactSum& other) {
  for (double p : other.partials_) add(p);
  nans_ += other.nans_;
  positiveInfinities_ += other.positiveInfinities_;
  negativeInfinities_ += other.negativeInfinities_;
}

double ExactSum::value() const {
  if (nans_ > 0 || (positiveInfinities_ > 0 && negativeInfinities_ > 0)) return std::numeric_limits<double>::quiet_NaN();
  if (positiveInfinities_ > 0) return std::numeric_limits<double>::infinity();
  if (negativeInfinities_ > 0) return -std::numeric_limits<double>::infinity();
  // The partials rounded once, half to even across the boundary of the last two.
  std::size_t n = partials_.size();
  if (n == 0) return 0.0;
  double hi = partials_[--n];
  double lo = 0.0;
  while (n > 0) {
    const double x = hi;
    const double y = partials_[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // If lo is exactly half a step of hi, the tie went to even; a further partial of the same sign
  // means the true sum lies past the tie, so hi moves one step.
  if (n > 0 && ((lo < 0 && partials_[n - 1] < 0) || (lo > 0 && partials_[n - 1] > 0))) {
    const double y = lo * 2;
    const double x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

}  // namespace tenvora
