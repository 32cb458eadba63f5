/*
 * Runs the whole app against a local backend and checks that pulling a page to refresh shows a
 * spinner for exactly as long as the reload is out. The tests start a pull by drag, wheel or F5 on
 * the dashboard, the details page and the catalogue, then wait until the page's answer ends it.
 * Some make the backend hang or the store fail first, to hold the spinner or the error message in
 * place. The fixture signs in and stores one site before each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "app/home/HomeShell.h"
#include "app/home/NavigationRailPanel.h"
#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/messages/ToastView.h"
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
#include "features/details/presentation/details/PropertyDetailsPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FakeClock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// Three notches upwards, 120 being one notch in Qt's units, sent near the top edge of the widget.
void wheelUp(QWidget* w) {
  for (int i = 0; i < 3; ++i) {
    const QPointF at(w->width() / 2.0, 10);
    QWheelEvent e(at, w->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  }
}
// Presses near the top, moves once by dy and lets go if asked. With releaseIt false the button
// stays down and the caller has to release it, as the render test does.
void dragTo(QWidget* w, int dy, bool releaseIt) {
  const QPoint from(w->width() / 2, 10);
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  const QPoint to = from + QPoint(0, dy);
  // Built by hand because a move during a drag has to carry the left button as held.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(w, &move);
  if (releaseIt) QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}
// F5 as a real key arrives: at the active window, whose focus may be anywhere.
void pressF5(QWidget* w) {
  QApplication::setActiveWindow(w->window());
  // The key goes to the native window, not to a widget, so Qt looks for a matching shortcut and
  // passes it on to the focus as with a real key. The window must have been shown, or it has no
  // handle.
  QTest::keyPress(w->window()->windowHandle(), Qt::Key_F5);  // the press is what Qt matches
}
// Input has to go to the viewport when the pull sits in a scroll area, otherwise to the parent
// itself. The result is null if the parent is no widget.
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
    // The site belongs to the signed-in landlord, so signing in has to come first.
    site.userId = app.landlord().userId;
    site.propertyName = "Bole Site";
    site.propertyType = PropertyType::site;
    ASSERT_TRUE(app.registry().get<DataRepository>()->upsertLocalOnly(site).ok());
  }
  // Static because it supplies the initial value of the app member while the fixture is still
  // being constructed.
  static test::AppHarness::Options options() {
    test::AppHarness::Options o;
    // The timings have to be registered before the app starts, so that the catalogue page finds
    // them when it is made.
    o.beforeStart = [](ServiceRegistry& r) {
      r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
    };
    return o;
  }
  // The gesture starts a refresh whose spinner rests below the top until the page's reload answers.
  void expectSpinsUntilAnswered(PullToRefresh* pull, const std::function<void()>& gesture, const char* what) {
    // A failed assertion in this helper leaves only the helper; the calling test goes on.
    ASSERT_NE(pull, nullptr) << what;
    gesture();
    // Checked right after the gesture, without running the event loop, so the refresh has to start
    // within the event itself.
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
  // Twice the pull distance, so the drag is well past the point where letting go refreshes.
  expectSpinsUntilAnswered(dashboard->pull(), [&] { dragTo(pulledArea(dashboard->pull()), 2 * PullToRefresh::kPullDistance, true); },
                           "dashboard drag");
  expectSpinsUntilAnswered(dashboard->pull(), [&] { wheelUp(pulledArea(dashboard->pull())); }, "dashboard wheel");

  app.push("/property-details", ExtraMap{{"propertyId", std::string("site-1")}, {"propertyType", PropertyType::site}});
  ASSERT_TRUE(app.settle());
  auto* details = app.page<PropertyDetailsPage>();
  ASSERT_NE(details, nullptr);
  // The first load has to be over before F5, or its end could be taken for that of the reload.
  ASSERT_TRUE(app.waitFor([&] { return details->form().currentProperty.has_value() && !details->form().isLoading; }));
  expectSpinsUntilAnswered(details->pull(), [&] { pressF5(details); }, "details F5");
  app.pop();
  ASSERT_TRUE(app.settle());

}

// F5 where a real key goes (the window, to its focus): the spinner shows and stays while the reload is out,
// however long, and goes with its answer.
TEST_F(PullsApp, F5OnTheDashboardSpinsUntilItsReloadEnds) {
  auto* dashboard = app.find<DashboardPage>();
  ASSERT_NE(dashboard, nullptr);
  PullToRefresh* pull = dashboard->pull();
  ASSERT_TRUE(app.waitFor([&] { return pulledArea(pull)->isVisible(); }));
  // After sign-in the focus rests on the rail, outside the page.
  QApplication::setActiveWindow(app.root().window());
  auto* shell = app.page<HomeShell>();
  ASSERT_TRUE(shell && shell->rail());
  shell->rail()->setFocus(Qt::TabFocusReason);
  // Holds just one request, the reload that F5 starts. It has to be set before the key is pressed.
  app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::hang, 1);
  pressF5(dashboard);
  // The key must have worked without moving the focus into the page.
  ASSERT_EQ(QApplication::focusWidget(), shell->rail());
  ASSERT_TRUE(pull->refreshing());
  // Puts the spinner at three points of its turn and moves the fake clock on by 300 ms each time,
  // 900 ms in all. Neither the time passed nor the place in the turn may end the refresh.
  for (const int ms : {0, 300, 900}) {
    pull->indicator()->spin()->setCurrentTime(ms);
    app.clock().advance(std::chrono::milliseconds(300));
    test::drainEvents();
    EXPECT_TRUE(pull->refreshing()) << ms;
    EXPECT_TRUE(pull->indicator()->isVisible()) << ms;
    EXPECT_EQ(pull->indicator()->y(), RefreshIndicator::kRestOffset) << ms;
  }
  // The page's own answer (a reload on a change of the properties) ends the wait.
  DataChangeNotifier::instance().notify(DataType::property);
  ASSERT_TRUE(app.waitFor([&] { return !pull->refreshing(); }));
  EXPECT_FALSE(pull->indicator()->isVisible());
  // A modal route over the page keeps the key.
  ModalRoute route(app.root().window(), new QWidget, {});
  route.open();
  // Sent to the same window as before, now with the route on top, so the page must not start a
  // refresh.
  pressF5(dashboard);
  EXPECT_FALSE(pull->refreshing());
  route.closeWith({});
  app.backend().backend().clearFaults();
}

// Edit mode without a node (its read failed): a page-high message that can be pulled; the pull spins until
// the next answer, and once the store reads again the node shows.
TEST_F(PullsApp, TheDetailsMessageWithoutANodeCanBePulled) {
  auto data = app.registry().get<DataRepository>();
  // With the table renamed, each read of the property fails. This has to happen before the page is
  // pushed, so that its first read already finds nothing.
  data->database().exec("ALTER TABLE local.Property RENAME TO PropertyAside");
  app.push("/property-details", ExtraMap{{"propertyId", std::string("site-1")}, {"propertyType", PropertyType::site}});
  ASSERT_TRUE(app.settle());
  auto* details = app.page<PropertyDetailsPage>();
  ASSERT_NE(details, nullptr);
  QWidget* message = nullptr;
  ASSERT_TRUE(app.waitFor([&] {
    // Looked up again on each try, because the view appears only once the failed read has been
    // handled.
    message = details->findChild<QWidget*>("detailsStateView");
    return message && message->isVisible() && !details->form().isLoading;
  }));
  EXPECT_FALSE(details->form().currentProperty.has_value());
  EXPECT_GE(message->height(), details->height() - 8) << "as high as the page";
  dismissActiveToast();
  // The table is still missing, so this reload fails too. A failure is an answer as well and has
  // to end the spinner.
  expectSpinsUntilAnswered(details->pull(), [&] { dragTo(message, 2 * PullToRefresh::kPullDistance, true); },
                           "failing again");
  data->database().exec("ALTER TABLE local.PropertyAside RENAME TO Property");
  // The view is fetched anew after the reload, as the earlier pointer may belong to one that has
  // been replaced.
  QWidget* again = details->findChild<QWidget*>("detailsStateView");
  ASSERT_NE(again, nullptr);
  expectSpinsUntilAnswered(details->pull(), [&] { dragTo(again, 2 * PullToRefresh::kPullDistance, true); },
                           "reading again");
  ASSERT_TRUE(app.waitFor([&] { return details->form().currentProperty.has_value(); }));
  EXPECT_EQ(details->form().currentProperty->propertyName, "Bole Site");
  dismissActiveToast();
  app.pop();
  ASSERT_TRUE(app.settle());
}

// The catalogue's pull asks first; confirmed, it spins until the backend's list is applied; declined, it
// never spins.
TEST_F(PullsApp, TheCataloguesPullSpinsFromTheConfirmationToTheBackendsList) {
  NavigationService::instance().goToTab(1);
  PropertyCataloguePage* page = nullptr;
  // Waits until the page's own first refresh is over, so that the spinner seen later belongs to
  // the key press.
  ASSERT_TRUE(app.waitFor([&] {
    page = app.find<PropertyCataloguePage>();
    return page && page->hasLoaded() && !page->isRefreshing();
  }));
  PullToRefresh* pull = page->pull();
  pressF5(page);
  // Searches the topmost route on each call and gives null while none is open, so it serves for
  // both questions.
  auto dialog = [] { return ModalRoute::topmost() ? ModalRoute::topmost()->findChild<AppDialog*>() : nullptr; };
  ASSERT_TRUE(app.waitFor([&] { return dialog() != nullptr; }));
  EXPECT_FALSE(pull->refreshing());  // the question comes first
  QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return pull->refreshing(); }));
  EXPECT_TRUE(pull->indicator()->isVisible());
  // Given a longer limit than the other waits, since this refresh goes on until the backend's list
  // has been applied.
  ASSERT_TRUE(app.waitFor([&] { return !pull->refreshing(); }, 15000));
  EXPECT_FALSE(page->awaitingRemote());
  EXPECT_FALSE(pull->indicator()->isVisible());
  // Declined: the refresh ends at once.
  pressF5(page);
  ASSERT_TRUE(app.waitFor([&] { return dialog() != nullptr; }));
  QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return ModalRoute::topmost() == nullptr; }));
  // Lets events left by the closed dialog run first; a refresh started late by the answer would
  // otherwise be missed.
  test::drainEvents();
  EXPECT_FALSE(pull->refreshing());
}

// A pull held by a backend that never answers, in every look, narrow and wide; the bound then ends it.
TEST_F(PullsApp, RendersOfAPullInEveryLook) {
  auto* dashboard = app.find<DashboardPage>();
  ASSERT_NE(dashboard, nullptr);
  PullToRefresh* pull = dashboard->pull();
  ASSERT_TRUE(app.waitFor([&] { return pulledArea(pull)->isVisible(); }));
  // Unlike the single hang above, -1 keeps the fault on for all the requests of this test until it
  // is cleared.
  app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::hang, -1);
  for (const QSize size : {QSize(480, 800), QSize(1000, 720)}) {
    app.resize(size);
    ASSERT_TRUE(app.settle());
    // Half the distance with the button still down, to picture the indicator while it is being
    // dragged.
    dragTo(pulledArea(pull), PullToRefresh::kPullDistance / 2, false);
    const QString width = size.width() < 600 ? "narrow" : "wide";
    test::renderToPng(&app.root(), "pull-drag-" + width, pageBackgroundColor(), 1.0);
    // Let go back at the starting height, so the drag itself starts nothing. The refresh is then
    // started by the call below, which must report that it did.
    QTest::mouseRelease(pulledArea(pull), Qt::LeftButton, {}, QPoint(pulledArea(pull)->width() / 2, 10));
    ASSERT_TRUE(pull->refresh());
    // Two languages in light and dark give four pictures for each width, all during the same
    // refresh, which has to survive each switch.
    for (const auto locale : {AppLocale::en, AppLocale::am}) {
      for (const bool light : {true, false}) {
        test::runTask(LocaleController::instance().switchLocale(locale));
        applyTheme(*qApp, light);
        ASSERT_TRUE(app.settle());
        ASSERT_TRUE(pull->refreshing());
        // Set after the page has settled and just before the picture, so the spinner stands at a
        // third of its turn in each one.
        pull->indicator()->spin()->setCurrentTime(RefreshIndicator::kSpinMs / 3);
        const QString name = QString("pull-spinning-%1-%2-%3").arg(width, light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
        EXPECT_FALSE(test::renderToPng(&app.root(), name, pageBackgroundColor(), 1.0).isNull());
      }
    }
    // Calls the time limit's handler directly instead of waiting for it. With the backend silent,
    // nothing else would end this refresh.
    pull->onBoundElapsed();
    EXPECT_FALSE(pull->refreshing());
    // Language and theme are shared by the whole process, so they are put back for the next width
    // and for later tests.
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }
  app.backend().backend().clearFaults();
}

}  // namespace
