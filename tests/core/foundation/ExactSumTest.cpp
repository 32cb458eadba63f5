/*
 * Checks that ExactSum gives the correctly rounded sum of its terms whatever their order, and that
 * removing a term leaves the value the others would give alone. Small hand-made cases are tried in
 * many orders, and a long random run compares an updated sum with a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/foundation/ExactSum.h"

namespace tenvora {
namespace {

TEST(ExactSum, IsTheRoundedExactSumInAnyOrderAndATermTakenOutLeavesTheOthers) {
  struct Case {
    std::vector<double> terms;
    double sum;
  } cases[] = {
      {{}, 0.0},
      {{0.1, 0.2, 0.3}, 0.6},                  // a plain running sum gives 0.6000000000000001
      {{1e16, 1.0, -1e16}, 1.0},               // a plain running sum gives 0
      {{1000.25, 1111.75, -2112.0}, 0.0},
      {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1.0},
  };
  for (const auto& c : cases) {
    std::vector<double> terms = c.terms;
    // next_permutation reaches every order only when it starts from the sorted one. Up to five
    // terms are permuted, at most 120 orders; the ten-term case runs once.
    std::sort(terms.begin(), terms.end());
    do {
      ExactSum s;
      for (double t : terms) s.add(t);
      EXPECT_EQ(s.value(), c.sum);
    } while (terms.size() < 6 && std::next_permutation(terms.begin(), terms.end()));
  }
  // Kept up to date term by term, a sum equals the one summed afresh.
  std::mt19937 random(7);
  std::vector<double> kept;
  ExactSum running;
  for (int i = 0; i < 500; ++i) {
    if (!kept.empty() && random() % 3 == 0) {
      const std::size_t k = random() % kept.size();
      running.remove(kept[k]);
      kept.erase(kept.begin() + std::ptrdiff_t(k));
    } else {
      kept.push_back(double(random() % 100000) / 100.0 * (random() % 2 ? 1 : -1));
      running.add(kept.back());
    }
    ExactSum fresh;
    // Added in reverse, so the comparison covers order as well as removal.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) fresh.add(*it);
    ASSERT_EQ(running.value(), fresh.value()) << i;
  }
}

TEST(ExactSum, InfinitiesAndNanGiveWhatAPlainSumGives) {
  const double inf = std::numeric_limits<double>::infinity();
  ExactSum s;
  s.add(5.0);
  s.add(inf);
  EXPECT_EQ(s.value(), inf);
  s.add(-inf);
  EXPECT_TRUE(std::isnan(s.value()));
  // A plain running sum would stay NaN from here on; taking both infinities out must bring back
  // the finite 5.0.
  s.remove(-inf);
  s.remove(inf);
  EXPECT_EQ(s.value(), 5.0);
  s.add(std::nan(""));
  EXPECT_TRUE(std::isnan(s.value()));
}

}  // namespace
}  // namespace tenvora
