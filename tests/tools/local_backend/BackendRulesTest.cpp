// The shared rule table on the stand-in; scripts/test-backend runs the same table on PostgreSQL too.
#include <gtest/gtest.h>

#include "tests/support/FakeClock.h"
#include "tests/support/StandInRules.h"

using namespace tenvora;
using namespace tenvora::test::rules;

TEST(BackendRules, TheStandInAnswersEveryCase) {
  StandInBackend standIn(std::make_shared<test::FakeClock>(DateTime::utc(2026, 1, 15, 9, 0)));
  const std::vector<Backend*> backends = {&standIn};
  for (const auto& c : cases())
    if (auto failed = mismatch(c, backends)) ADD_FAILURE() << *failed;
}
