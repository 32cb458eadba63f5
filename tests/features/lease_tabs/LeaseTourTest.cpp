/*
 * Walks the guided tour of the lease tab in the running application. Setup leaves unit-1 without a
 * lease and gives unit-2 a contract, an agreement and a first payment, so the two units show the
 * two forms of the tour. Each test opens a unit, waits for the tour host to run and clicks through
 * it, comparing the texts in order.
 */
#include <QTest>

#include "app/root/RootApp.h"
#include "core/platform/Preferences.h"
#include "core/ui/text/TextView.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/tour/TourHost.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "tests/features/lease_tabs/LeaseTabsFixture.h"
#include "tests/features/lease_tabs/RenderSupport.h"

using namespace tenvora;

namespace {

class LeaseTourApp : public test::LeaseTabsApp {
 protected:
  void SetUp() override {
    // Must precede startApp, which reads it when it builds the harness; otherwise the tours would
    // count as already shown.
    freshTours = true;
    startApp();
    storeProperty("unit-1", "Room 1");
    storeProperty("unit-2", "Room 2");
    storeTenant(tenantRecord("t-sara", "Sara", "unit-2"));
    Contract c = test::sampleContract(owner, "c-2", "unit-2", "t-sara");
    c.contractStartDate = DateTime::utc(2025, 1, 1);
    c.contractEndDate = DateTime::utc(2027, 1, 1);
    storeContract(c);
    ASSERT_TRUE(data->upsertLocalOnly(test::sampleAgreement(owner, "a-2", "c-2", "unit-2")).ok());
    Payment p = test::samplePayment(owner, "p-2", "a-2", "unit-2");
    // The payment covers cycle 1 and is dated to the contract's start, 1 January 2025.
    p.actualPayedDate = c.contractStartDate;
    p.paidForCycle = 1;
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  }
  TourHost* host() { return tourHostOf(&app->root()); }
  void openLease(const std::string& unit) {
    app->push("/tabview", ExtraMap{{"propertyId", unit}, {"propertyType", PropertyType::room}, {"initialTab", 2}});
    ASSERT_TRUE(app->settle());
    ASSERT_TRUE(app->waitFor([&] { return app->find<LeaseTab>() != nullptr; }));
  }
  // Each step's text, walked with clicks.
  QStringList walk() {
    QStringList texts;
    // The cap of 4 ends the walk if a click fails to advance the tour; the longest expected walk
    // has 2 steps.
    while (host()->running() && texts.size() < 4) {
      texts << host()->textView()->text();
      test::click(host());
    }
    return texts;
  }
};

// Without a lease the tour shows the card, then the create button; it runs once and stores its flag.
TEST_F(LeaseTourApp, TheLeaseTourRunsOnceOverTheCardAndTheCreateButton) {
  openLease("unit-1");
  ASSERT_TRUE(app->waitFor([&] { return host()->running(); }));
  test::renderToPng(&app->root(), "lease-tour-light-en", theme().surface, 1.0);
  EXPECT_EQ(walk(), QStringList({"Lease details for the selected property.", "Click to create the lease"}));
  EXPECT_EQ(app->registry().get<Preferences>()->getBool(ShowcaseFlags::kLeaseDetails), true);

  app->pop();
  ASSERT_TRUE(app->settle());
  openLease("unit-2");
  // Nothing signals a tour that does not start, so the pending events are handled and the host is
  // then checked.
  test::drainEvents();
  EXPECT_FALSE(host()->running());
}

// With a lease there is no create button to show: the card alone.
TEST_F(LeaseTourApp, WithALeaseTheTourShowsTheCardAlone) {
  openLease("unit-2");
  ASSERT_TRUE(app->waitFor([&] { return host()->running(); }));
  EXPECT_EQ(walk(), QStringList({"Lease details for the selected property."}));
}

}  // namespace
