// The lease tab as the tab view's third page.
#include <QTest>
#include <gtest/gtest.h>

#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StandInRepository.h"

using namespace tenvora;

// Signs a landlord in, seeds a unit with its tenant, opens the tab view on the lease tab, fills
// the form and expects one click to store the contract and turn the page.
TEST(LeaseTabInTheTabView, ACreatedLeaseShowsTheLedgerPage) {
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  auto data = app.registry().get<DataRepository>();
  const std::string owner = app.landlord().userId;
  Property unit = test::sampleProperty(owner, "unit-1");
  unit.propertyType = PropertyType::room;
  ASSERT_TRUE(data->upsertLocalOnly(unit).ok());
  Tenant t = test::sampleTenant(owner, "tenant-1");
  t.propertyId = "unit-1";
  ASSERT_TRUE(data->upsertLocalOnly(t).ok());

  app.push("/tabview", ExtraMap{{"propertyId", std::string("unit-1")}, {"propertyType", PropertyType::room}, {"initialTab", 2}});
  ASSERT_TRUE(app.settle());
  auto* view = app.find<PropertyTabView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return app.find<LeaseTab>() != nullptr; }));
  auto* tab = app.find<LeaseTab>();
  // Filling starts only after the first load, so the typed values do not race what that load
  // brings.
  ASSERT_TRUE(app.waitFor([tab] { return !tab->firstLoadPending(); }));
  EXPECT_EQ(view->currentTab(), 2);
  tab->periodPicker()->selectYears(1);
  tab->cycleText().setText("3");
  // The rent goes in with its thousands separator, as a user may type it; the contract must still
  // be created.
  tab->rentText().setText("9,000");
  QTest::mouseClick(tab->primaryButton(), Qt::LeftButton, {}, tab->primaryButton()->rect().center());
  // The test never switches pages itself, so the move from 2 to 3 has to follow from the creation.
  ASSERT_TRUE(app.waitFor([&] { return view->currentTab() == 3; }));
  // No contract was seeded and the empty condition list filters nothing, so 1 means the click made
  // exactly one.
  EXPECT_EQ(data->get<Contract>(std::vector<Condition>{}).value().size(), 1u);
}
