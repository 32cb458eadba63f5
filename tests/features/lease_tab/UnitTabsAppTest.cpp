// The tabs of one unit's tab view share one lease state, and the messages of one screen leave another's alone.
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/providers/AppProviders.h"
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/EditedFields.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/messages/ToastView.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/lease/presentation/tenant/TenantTab.h"
#include "features/property/domain/PropertyModel.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "tests/features/lease_tab/LeaseAppFixture.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/ShownToasts.h"

using namespace tenvora;

namespace {

// Adds a kept tenant to the base fixture's setup and reaches the pages of the unit's tab view by
// index: 1 for the tenant tab, 2 for the lease tab.
class UnitTabsApp : public test::LeaseAppFixture {
 protected:
  void SetUp() override {
    LeaseAppFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // keepTenant would run on a half-started application.
    if (HasFatalFailure()) return;
    keepTenant();
  }
  // The unit's tab view opened on its tenant tab, over the catalogue.
  PropertyTabView* openOnTenantTab() {
    app.push("/tabview", ExtraMap{{"propertyId", std::string(test::kLeaseUnit)},
                                  {"propertyType", PropertyType::room},
                                  {"initialTab", 1}});
    // EXPECT rather than ASSERT, since ASSERT needs a void function; on failure the result may be
    // null, which the calling tests check.
    EXPECT_TRUE(app.settle());
    return app.find<PropertyTabView>();
  }
  // The cast yields null while page 1 is not a TenantTab, so the waits can poll it until the page
  // is there.
  TenantTab* tenantTab(PropertyTabView* view) { return dynamic_cast<TenantTab*>(view->pageAt(1)); }
  LeaseTab* leaseTab(PropertyTabView* view) { return dynamic_cast<LeaseTab*>(view->pageAt(2)); }
};

TEST_F(UnitTabsApp, ATenantWriteErrorIsReportedOnceByTheLeaseTabBesideIt) {
  auto* view = openOnTenantTab();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return tenantTab(view) && !tenantTab(view)->state().isLoading; }));
  // Opened on the tenant tab, the lease tab that reports the unit's errors is there too, on the same holder.
  ASSERT_NE(leaseTab(view), nullptr);
  EXPECT_EQ(tenantTab(view)->leaseBloc(), leaseTab(view)->leaseBloc());
  EXPECT_EQ(view->currentTab(), 1);

  // Recording starts before the event is sent, so the error toast cannot be missed.
  test::ShownToasts shown;
  // The model carries a name but no tenantId, so the update must fail with the message awaited
  // below.
  TenantModel withoutId;
  withoutId.tenantFirstName = "Nobody";
  UpdateTenantEvent update;
  update.tenant = withoutId;
  tenantTab(view)->leaseBloc()->add(update);
  ASSERT_TRUE(app.waitFor([&] { return shown.contains("Tenant ID is required for updating.", ToastKind::error); }));
  // A second report of the same error would come after the first; handling the pending events lets
  // it arrive before the count.
  test::drainEvents();
  const auto errors = std::count_if(shown.shown.begin(), shown.shown.end(),
                                    [](const auto& toast) { return toast.first == ToastKind::error; });
  EXPECT_EQ(errors, 1);
}

TEST_F(UnitTabsApp, AnotherScreensErrorToastOutlivesTheCataloguesReaction) {
  ASSERT_NE(app.find<PropertyCataloguePage>(), nullptr);
  // This record is not written here; it only feeds the model for the catalogue's update below.
  Property stored = test::sampleProperty(owner, test::kLeaseUnit);
  stored.propertyType = PropertyType::room;
  const PropertyModel unit = PropertyModel::fromStoredRecord(stored);
  auto* view = openOnTenantTab();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return leaseTab(view) && !leaseTab(view)->firstLoadPending(); }));

  test::ShownToasts shown;
  TenantModel withoutId;
  UpdateTenantEvent update;
  update.tenant = withoutId;
  leaseTab(view)->leaseBloc()->add(update);
  ASSERT_TRUE(app.waitFor([] { return activeToast() && activeToast()->kind() == ToastKind::error; }));
  // QPointer turns null when the toast is deleted, so the checks below can tell a deleted toast
  // from one merely dismissed.
  QPointer<ToastView> error = activeToast();

  // The catalogue beneath finishes a write of its own: it clears its own toast and shows its result.
  app.providers().get<PropertyBloc>()->add(UpdateProperty{unit, {}, {}, std::string(kMainCatalogueSource)});
  ASSERT_TRUE(app.waitFor([&] { return shown.contains(translate("propertyUpdated"), ToastKind::success); }));
  test::drainEvents();
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->isDismissed());
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), translate("propertyUpdated"));
  // Both stand, the newer below the error, once they have slid into place.
  test::settleAnimations(error->window());
  // Widget y grows downwards, so the larger y is the newer toast lying lower.
  EXPECT_GT(activeToast()->y(), error->y());

  // A screen's own toasts still replace each other.
  ToastHandle first = showToast(leaseTab(view), "first", {.isError = true});
  // The owner is the lease tab, as for the first: here the newer toast must end the older one,
  // unlike the pair above from two screens.
  ToastHandle second = showToast(leaseTab(view), "second", {.isError = true});
  EXPECT_FALSE(first.isShowing());
  EXPECT_TRUE(second.isShowing());
  second.dismiss();
  EXPECT_FALSE(second.isShowing());
}

// Draws 2 languages, 2 window sizes and 2 themes, so 8 pictures, each with an error toast, another
// screen's toast and the newer-data flash showing together.
TEST_F(UnitTabsApp, RendersAKeptErrorAboveAnotherScreensToastAndTheNewerDataFlash) {
  auto* catalogue = app.find<PropertyCataloguePage>();
  ASSERT_NE(catalogue, nullptr);
  auto* view = openOnTenantTab();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return leaseTab(view) && !leaseTab(view)->firstLoadPending(); }));
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (QSize size : {QSize(1000, 720), QSize(420, 760)}) {
      app.resize(size);
      for (bool light : {true, false}) {
        applyTheme(*qApp, light);
        ToastHandle error = showToast(leaseTab(view), translate("imageCouldNotBeRead"), {.isError = true});
        ToastHandle other = showToast(catalogue, translate("propertyUpdated"));
        showNewerDataKept(leaseTab(view));
        test::drainEvents();
        QWidget* window = view->window();
        test::settleAnimations(window);
        // Width 1000 is wide and 420 narrow, so the first pass is named
        // unit-tabs-messages-light-en-wide.
        const QString name = QStringLiteral("unit-tabs-messages-%1-%2-%3")
                                 .arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am",
                                      size.width() < 600 ? "narrow" : "wide");
        EXPECT_FALSE(test::renderToPng(window, name, theme().surface, 1.0).isNull());
        // All three messages go before the next pass, or they could still stand in its picture.
        error.dismiss();
        other.dismiss();
        CraftedFlush::dismiss();
        test::drainEvents();
      }
    }
  }
  // Language and theme belong to the process, not to the test, so they go back to English and
  // light for the tests that follow.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace
