// Pictures of the lease screens, light and dark, English and Amharic, for looking at.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/lease/LeasePages.h"
#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/calendar/DateArithmetic.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Enums.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/payments/presentation/ExtendContractDialog.h"
#include "features/lease/presentation/ending/OverstayTerminationDialog.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/StandInRepository.h"

using namespace tenvora;

namespace {

// Builds endings such as "-light-en", which keep the pictures of one screen from overwriting each
// other. The length of the enum name is passed along because a string view's data need not end in
// a null character.
QString suffix(bool light, AppLocale locale) {
  return QStringLiteral("-%1-%2").arg(light ? "light" : "dark",
                                      QString::fromUtf8(enumName(locale).data(), qsizetype(enumName(locale).size())));
}

// Language and theme belong to the whole process, so they are put back to English and light after
// each test. GoogleTest runs TearDown even when an ASSERT has left the test body early.
class LeaseRenders : public ::testing::Test {
 protected:
  void TearDown() override {
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }
};

}  // namespace

TEST_F(LeaseRenders, TheTabWithoutTenantWithATenantAndWithAnOpenLease) {
  test::AppHarness app({.windowSize = {900, 1400}});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  auto data = app.registry().get<DataRepository>();
  const std::string owner = app.landlord().userId;
  // The three units are the three states to draw: unit-a stays without a tenant, unit-b gets a
  // tenant only, and unit-c gets a tenant and an open lease.
  for (const char* id : {"unit-a", "unit-b", "unit-c"}) {
    Property p = test::sampleProperty(owner, id);
    p.propertyType = PropertyType::room;
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  }
  for (const char* unit : {"unit-b", "unit-c"}) {
    Tenant t = test::sampleTenant(owner, std::string("tenant-") + unit, "Abebe");
    t.propertyId = unit;
    ASSERT_TRUE(data->upsertLocalOnly(t).ok());
  }
  // The records are joined by these ids: the contract names unit-c and the "tenant-unit-c" built
  // in the loop above, and the agreement below names the contract. A changed id would break the
  // chain.
  Contract c = test::sampleContract(owner, "contract-c", "unit-c", "tenant-unit-c");
  c.contractStartDate = DateTime::local(2026, 1, 1);
  c.isDurationPreferred = true;
  c.contractEndDate = addMonths(DateTime::local(2026, 1, 1), 12);
  ASSERT_TRUE(data->upsertLocalOnly(c).ok());
  Agreement a = test::sampleAgreement(owner, "agreement-c", "contract-c", "unit-c");
  a.rentPrice = 12500.5;
  ASSERT_TRUE(data->upsertLocalOnly(a).ok());

  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    // The language is switched before the page is pushed, so each page is built in it; the theme
    // is switched further down on the page already open.
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (const char* unit : {"unit-a", "unit-b", "unit-c"}) {
      app.push("/lease", ExtraMap{{"propertyId", std::string(unit)}, {"propertyType", PropertyType::room}});
      ASSERT_TRUE(app.settle());
      auto* tab = app.page<LeaseTab>();
      ASSERT_NE(tab, nullptr);
      ASSERT_TRUE(app.waitFor([tab] { return !tab->firstLoadPending(); }));
      // The result is ignored on purpose: a card that still shows "..." after 1.5 seconds is drawn
      // as it stands.
      app.waitFor([tab] { return tab->summaryCard()->rentText() != "..."; }, 1500);
      for (bool light : {true, false}) {
        applyTheme(*qApp, light);
        // Lets the events caused by the theme change run before the picture is taken.
        test::drainEvents();
        const QImage image = test::renderToPng(tab, QStringLiteral("lease-tab-%1").arg(unit) + suffix(light, locale),
                                               theme().surface, 1.0);
        // Only an empty picture fails; how it looks is left to the person viewing it.
        EXPECT_FALSE(image.isNull());
      }
      // The page is removed before the next unit's is pushed, so app.page finds the tab of the
      // current round.
      app.pop();
      ASSERT_TRUE(app.settle());
    }
  }
}

TEST_F(LeaseRenders, TheOverstaySheetAndTheExtensionDialogInBothModes) {
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      // Declared before the sheet because the sheet is given its address: locals are destroyed in
      // reverse order, so the controller outlives it. The text is the cost below, 967.74, rounded
      // to a whole number.
      TextController amount("968");
      OverstayTerminationDialog overstay({.overstayDays = 10, .cycleMonths = 1, .proRatedCost = 967.74,
                                          .amountController = &amount, .currencyCode = "ETB"},
                                         {});
      // The height is the dialog's own wish, since no window lays it out here.
      overstay.resize(480, overstay.sizeHint().height());
      test::drainEvents();
      EXPECT_FALSE(test::renderToPng(&overstay, "lease-overstay" + suffix(light, locale), theme().surface).isNull());
      ExtendContractDialog byDate({.extendByDuration = false, .currentMonths = 12, .startDate = DateTime::local(2026, 1, 1),
                                   .endDate = DateTime::local(2026, 12, 31)});
      byDate.resize(480, byDate.sizeHint().height());
      EXPECT_FALSE(test::renderToPng(&byDate, "lease-extend-date" + suffix(light, locale), theme().surface).isNull());
      ExtendContractDialog byDuration({.extendByDuration = true, .currentMonths = 30});
      byDuration.submitExtension();  // shows the refusal under the selectors
      // Measured after the refusal is showing, so that the height has room for it.
      byDuration.resize(480, byDuration.sizeHint().height());
      EXPECT_FALSE(test::renderToPng(&byDuration, "lease-extend-duration" + suffix(light, locale), theme().surface).isNull());
    }
  }
}
