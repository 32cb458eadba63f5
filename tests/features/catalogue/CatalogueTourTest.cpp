/*
 * Follows the catalogue's guided tour in the running app at two window widths. The fixture starts
 * the app with tours not yet shown, stores one site and signs in; opening the catalogue then
 * starts the tour by itself. The pictures are taken while the tour is still running, and walk()
 * comes after them because it ends the tour. The narrow test also restarts the app to see that the
 * tour does not come back once its flag is stored.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/LocaleController.h"
#include "core/platform/Preferences.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/tour/TourHost.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// The catalogue's guided tour on a fresh product folder: a landlord with one site.
class CatalogueTourApp : public ::testing::Test {
 protected:
  void start(QSize window) {
    app = std::make_unique<test::AppHarness>(test::AppHarness::Options{.windowSize = window, .toursShown = false});
    ASSERT_TRUE(app->start());
    // In the local store before the catalogue's first load.
    Property site;
    site.propertyId = newUuid();
    site.userId = app->landlord().userId;
    site.propertyName = "Bole Site";
    site.propertyType = PropertyType::site;
    ASSERT_TRUE(app->registry().get<DataRepository>()->upsertLocalOnly(site).ok());
    app->passSplash();
    ASSERT_TRUE(app->signInAsLandlord());
  }
  PropertyCataloguePage* openCatalogue() {
    NavigationService::instance().goToTab(1);
    // Filled in by the wait below. A timeout is only recorded there and the page may be null, so
    // callers assert on the result.
    PropertyCataloguePage* page = nullptr;
    EXPECT_TRUE(app->waitFor([&] {
      page = app->find<PropertyCataloguePage>();
      return page && page->hasLoaded() && !page->allProperties().empty();
    }));
    return page;
  }
  TourHost* host() { return tourHostOf(&app->root()); }
  std::optional<bool> flag() { return app->registry().get<Preferences>()->getBool(ShowcaseFlags::kCatalogue); }
  // Walks the tour with Return, naming each step's key.
  QStringList walk() {
    QStringList keys;
    // The cap of five steps ends the loop if the tour does not stop. The key is read before
    // Return, which moves on to the next step.
    while (host()->running() && keys.size() < 5) {
      keys << host()->currentKey();
      QTest::keyClick(host(), Qt::Key_Return);
    }
    return keys;
  }
  void renderLooks(const QString& prefix) {
    for (const auto locale : {AppLocale::en, AppLocale::am}) {
      for (const bool light : {true, false}) {
        test::runTask(LocaleController::instance().switchLocale(locale));
        applyTheme(*qApp, light);
        ASSERT_TRUE(app->settle());
        test::drainEvents();
        // A switch of language or theme must leave the tour running, or the picture would show the
        // page alone.
        ASSERT_TRUE(host()->running());
        const QString name = QString("%1-%2-%3").arg(prefix, light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
        EXPECT_FALSE(test::renderToPng(&app->root(), name, pageBackgroundColor(), 1.0).isNull());
      }
    }
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
    ASSERT_TRUE(app->settle());
  }
  std::unique_ptr<test::AppHarness> app;
};

TEST_F(CatalogueTourApp, ANarrowWindowTourRunsItsThreeStepsOnceAndStoresItsFlag) {
  start({480, 800});
  ASSERT_NE(openCatalogue(), nullptr);
  ASSERT_TRUE(app->waitFor([&] { return host()->running(); }));
  EXPECT_EQ(host()->textView()->text(), "Tap to refresh the property list");
  renderLooks("catalogue-tour-narrow");
  EXPECT_EQ(walk(), QStringList({"refreshKeyUnique", "propertyKeyUnique", "menuKeyUnique"}));
  EXPECT_FALSE(host()->isVisible());
  EXPECT_EQ(flag(), true);

  ASSERT_TRUE(app->restart());
  ASSERT_NE(openCatalogue(), nullptr);
  // Let the app settle first: a check made too early would pass before a tour had the chance to
  // start.
  ASSERT_TRUE(app->settle());
  test::drainEvents();
  EXPECT_FALSE(host()->running());
}

TEST_F(CatalogueTourApp, FromSixHundredWideTheTourHasNoMenuButtonStep) {
  start({700, 720});
  ASSERT_NE(openCatalogue(), nullptr);
  ASSERT_TRUE(app->waitFor([&] { return host()->running(); }));
  EXPECT_EQ(host()->textView()->text(), "Interact with property...");
  renderLooks("catalogue-tour-wide");
  // At 700 wide the tour has two steps and starts at the property; the refresh step of the narrow
  // window is absent.
  EXPECT_EQ(walk(), QStringList({"propertyKeyUnique", "menuKeyUnique"}));
  EXPECT_EQ(flag(), true);
}

}  // namespace
