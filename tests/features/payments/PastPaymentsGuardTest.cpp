#include <gtest/gtest.h>

#include "features/payments/domain/PastPaymentsGuard.h"

using namespace tenvora;

namespace {

// A contract's offer holds off a second one until it ended without a write, the bulk write failed, or a
// ledger loaded after the write's success.
TEST(PastPaymentsGuard, ReleasesAContractOnlyOnceItsLedgerCanHoldTheWrite) {
  PastPaymentsGuard guard;
  guard.offered("c1");
  EXPECT_TRUE(guard.busy("c1"));
  EXPECT_FALSE(guard.busy("c2"));
  guard.closed("c1");
  EXPECT_FALSE(guard.busy("c1"));

  // Sent: a ledger that arrives before the write answered does not release it, nor another action's answer.
  guard.offered("c1");
  guard.sent("c1");
  guard.onLedgerLoaded();
  guard.onLeaseState(LeaseSuccess{OperationType::update, LeaseAction::recordPayment});
  guard.closed("c1");
  EXPECT_TRUE(guard.busy("c1"));
  guard.onLeaseState(LeaseSuccess{OperationType::create, LeaseAction::bulkRecord});
  EXPECT_TRUE(guard.busy("c1"));
  guard.onLedgerLoaded();
  EXPECT_FALSE(guard.busy("c1"));

  // A failed write releases at once; an offer still open stays.
  guard.offered("c2");
  guard.offered("c1");
  guard.sent("c1");
  guard.onLeaseState(LeaseError{"disk full", LeaseAction::bulkRecord});
  EXPECT_FALSE(guard.busy("c1"));
  EXPECT_TRUE(guard.busy("c2"));
}

}  // namespace
