#pragma once
#include <vector>

namespace tenvora {

// A sum of doubles kept exactly (non-overlapping partials) and read correctly rounded: the same value whatever
// the order of the terms, and a term taken out again (remove) leaves the sum of the others. A figure kept up to
// date term by term therefore equals the one summed afresh. Infinities and NaN are counted apart and give what
// a plain sum would.
class ExactSum {
 public:
  void add(double x) { addTerm(x, 1); }
  void remove(double x) { addTerm(x, -1); }
  void add(const ExactSum& other);
  double value() const;
  bool operator==(const ExactSum& o) const { return value() == o.value(); }

 private:
  void addTerm(double x, int count);
  std::vector<double> partials_;
  int positiveInfinities_ = 0;
  int negativeInfinities_ = 0;
  int nans_ = 0;
};

}  // namespace tenvora
