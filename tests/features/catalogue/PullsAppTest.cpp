#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/RefreshIndicator.h"
#include "features/finance/presentation/dashboard/DashboardPage.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/details/PropertyDetailsPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

void wheelUp(QWidget* w) {
  for (int i = 0; i < 3; ++i) {
    const QPointF at(w->width() / 2.0, 10);
    QWheelEvent e(at, w->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }
}
void dragTo(QWidget* w, int dy, bool releaseIt) {
  const QPoint from(w->width() / 2, 10);
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  const QPoint to = from + QPoint(0, dy);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &move);
  if (releaseIt) QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}
void pressF5(QWidget* w) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
QWidget* pulledArea(PullToRefresh* pull) {
  auto* area = qobject_cast<QScrollArea*>(pull->parent());
  return area ? area->viewport() : qobject_cast<QWidget*>(pull->parent());
}

// A landlord with one site in the local store.
class PullsApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.signInAsLandlord());
    Property site;
    site.propertyId = "site-1";
    site.userId = app.landlord().userId;
    site.propertyName = "Bole Site";
    site.propertyType = PropertyType::site;
    ASSERT_TRUE(app.registry().get<DataRepository>()->upsertLocalOnly(site).ok());
  }
  static test::AppHarness::Options options() {
    test::AppHarness::Options o;
    o.beforeStart = [](ServiceRegistry& r) {
      r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
    };
    return o;
  }
  // The gesture starts a refresh whose spinner rests below the top until the page's reload answers.
  void expectSpinsUntilAnswered(PullToRefresh* pull, const std::function<void()>& gesture, const char* what) {
    ASSERT_NE(pull, nullptr) << what;
    gesture();
    EXPECT_TRUE(pull->refreshing()) << what;
    EXPECT_TRUE(pull->indicator()->isVisible()) << what;
    EXPECT_EQ(pull->indicator()->y(), RefreshIndicator::kRestOffset) << what;
    EXPECT_TRUE(app.waitFor([&] { return !pull->refreshing(); })) << what;
    EXPECT_FALSE(pull->indicator()->isVisible()) << what;
  }
  test::AppHarness app{options()};
};

TEST_F(PullsApp, EachPagesPullSpinsUntilItsReloadAnswers) {
  auto* dashboard = app.find<DashboardPage>();
  ASSERT_NE(dashboard, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return pulledArea(dashboard->pull())->isVisible(); }));
  expectSpinsUntilAnswered(dashboard->pull(), [&] { dragTo(pulledArea(dashboard->pull()), 2 * PullToRefresh::kPullDistance, true); },
                           "dashboard drag");
  expectSpinsUntilAnswered(dashboard->pull(), [&] { wheelUp(pulledArea(dashboard->pull())); }, "dashboard wheel");

  app.push("/property-details", ExtraMap{{"propertyId", std::string("site-1")}, {"propertyType", PropertyType::site}});
  ASSERT_TRUE(app.settle());
  auto* details = app.page<PropertyDetailsPage>();
  ASSERT_NE(details, nullptr);
  ASSERT_TRUE(app.waitFor([&] { return details->form().currentProperty.has_value() && !details->form().isLoading; }));
  expectSpinsUntilAnswered(details->pull(), [&] { pressF5(details); }, "details F5");
  app.pop();
  ASSERT_TRUE(app.settle());

}

// The catalogue's pull asks first; confirmed, it spins until the backend's list is applied; declined, it
// never spins.
TEST_F(PullsApp, TheCataloguesPullSpinsFromTheConfirmationToTheBackendsList) {
  NavigationService::instance().goToTab(1);
  PropertyCataloguePage* page = nullptr;
  ASSERT_TRUE(app.waitFor([&] {
    page = app.find<PropertyCataloguePage>();
    return page && page->hasLoaded() && !page->isRefreshing();
  }));
  PullToRefresh* pull = page->pull();
  pressF5(page);
  auto dialog = [] { return ModalRoute::topmost() ? ModalRoute::topmost()->findChild<AppDialog*>() : nullptr; };
  ASSERT_TRUE(app.waitFor([&] { return dialog() != nullptr; }));
  EXPECT_FALSE(pull->refreshing());  // the question comes first
  QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return pull->refreshing(); }));
  EXPECT_TRUE(pull->indicator()->isVisible());
  ASSERT_TRUE(app.waitFor([&] { return !pull->refreshing(); }, 15000));
  EXPECT_FALSE(page->awaitingRemote());
  EXPECT_FALSE(pull->indicator()->isVisible());
  // Declined: the refresh ends at once.
  pressF5(page);
  ASSERT_TRUE(app.waitFor([&] { return dialog() != nullptr; }));
  QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return ModalRoute::topmost() == nullptr; }));
  test::drainEvents();
  EXPECT_FALSE(pull->refreshing());
}

// A pull held by a backend that never answers, in every look, narrow and wide; the bound then ends it.
TEST_F(PullsApp, RendersOfAPullInEveryLook) {
  auto* dashboard = app.find<DashboardPage>();
  ASSERT_NE(dashboard, nullptr);
  PullToRefresh* pull = dashboard->pull();
  ASSERT_TRUE(app.waitFor([&] { return pulledArea(pull)->isVisible(); }));
  app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::hang, -1);
  for (const QSize size : {QSize(480, 800), QSize(1000, 720)}) {
    app.resize(size);
    ASSERT_TRUE(app.settle());
    dragTo(pulledArea(pull), PullToRefresh::kPullDistance / 2, false);
    const QString width = size.width() < 600 ? "narrow" : "wide";
    test::renderToPng(&app.root(), "pull-drag-" + width, pageBackgroundColor(), 1.0);
    QTest::mouseRelease(pulledArea(pull), Qt::LeftButton, {}, QPoint(pulledArea(pull)->width() / 2, 10));
    ASSERT_TRUE(pull->refresh());
    for (const auto locale : {AppLocale::en, AppLocale::am}) {
      for (const bool light : {true, false}) {
        test::runTask(LocaleController::instance().switchLocale(locale));
        applyTheme(*qApp, light);
        ASSERT_TRUE(app.settle());
        ASSERT_TRUE(pull->refreshing());
        pull->indicator()->spin()->setCurrentTime(RefreshIndicator::kSpinMs / 3);
        const QString name = QString("pull-spinning-%1-%2-%3").arg(width, light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
        EXPECT_FALSE(test::renderToPng(&app.root(), name, pageBackgroundColor(), 1.0).isNull());
      }
    }
    pull->onBoundElapsed();
    EXPECT_FALSE(pull->refreshing());
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }
  app.backend().backend().clearFaults();
}

}  // namespace
