/*
 * Runs the whole app against a local backend and checks what the user reads after a catalogue
 * backup fails. Two kinds of failure are each played in two languages and two themes. A round sets
 * a fault, stores a new room so there is something to send, asks SyncBloc to sync, and compares
 * the toast with the text for the failed state. It then clears the fault and syncs again until
 * that succeeds, so the next round starts from a success.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/ShownToasts.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

// Each outcome of a backup started from the catalogue shows its own text, in the language shown.
TEST(CatalogueSyncOutcome, EveryOutcomeShowsItsTextInBothLanguages) {
  test::AppHarness::Options o;
  o.beforeStart = [](ServiceRegistry& r) {
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
  };
  test::AppHarness app(o);
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  NavigationService::instance().goToTab(1);
  // Looked up on each use, so no pointer to the page is kept across language and theme changes.
  auto page = [&] { return app.find<PropertyCataloguePage>(); };
  ASSERT_TRUE(app.waitFor([&] { return page() && page()->hasLoaded(); }));
  auto sync = app.providers().get<SyncBloc>();

  struct Case {
    const char* name;
    const char* path;
    const char* method;
    int status;
    const char* body;
    SyncOutcome kind;
  };
  // 23502 is PostgreSQL's not-null violation; PGRST301 is PostgREST's answer to a token it cannot
  // accept.
  const Case cases[] = {
      {"incomplete", "/rest/v1/properties", "POST", 400, R"({"code":"23502","message":"null value","details":null,"hint":null})",
       SyncOutcome::incomplete},
      {"session-refused", "/rest/v1/tenants", "GET", 401,
       R"({"code":"PGRST301","message":"JWSError JWSInvalidSignature","details":null,"hint":null})",
       SyncOutcome::sessionRefused},
  };
  for (const auto& c : cases) {
    for (const auto locale : {AppLocale::en, AppLocale::am}) {
      for (const bool light : {true, false}) {
        test::runTask(LocaleController::instance().switchLocale(locale));
        applyTheme(*qApp, light);
        test::drainEvents();
        app.backend().backend().addFault({c.path, c.method, {}, local::FaultRule::Action::respond, c.status, c.body, -1});
        // The refresh that a refused token asks for is refused too: the session stays (no real refusal), the
        // backup names the refusal.
        if (c.kind == SyncOutcome::sessionRefused)
          app.backend().failNext("/auth/v1/token", local::FaultRule::Action::respond, -1, 503, R"({"message":"busy"})");
        Property room;
        // A new id in each round gives the backup a row it has not sent before.
        room.propertyId = newUuid();
        room.userId = app.landlord().userId;
        room.propertyName = "Room 1";
        room.propertyType = PropertyType::room;
        ASSERT_TRUE(test::runTask(app.registry().get<DataRepository>()->upsert(room)).ok());
        // Made before the request so that no toast is missed, and anew in each round so that an
        // earlier toast cannot match.
        test::ShownToasts toasts;
        sync->add(SyncRequested{});
        ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<SyncFailed>(sync->state()); }, 15000)) << c.name;
        const auto failed = std::get<SyncFailed>(sync->state());
        EXPECT_EQ(failed.kind, c.kind) << c.name;
        // Built after the language switch and from the counts in the state itself, so the expected
        // text follows both.
        const QString expected = syncFailureText(failed.kind, failed.total, failed.queued, failed.refused);
        ASSERT_TRUE(app.waitFor([&] { return toasts.contains(expected, ToastKind::error); })) << expected.toStdString();
        test::settleAnimations(page()->window());
        const QString name = QString("catalogue-sync-%1-%2-%3")
                                 .arg(c.name, light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
        EXPECT_FALSE(test::renderToPng(page()->window(), name, pageBackgroundColor(), 1.0).isNull());
        dismissActiveToast();
        app.backend().backend().clearFaults();
        // Wait for the next state to be a new outcome, not this one.
        sync->add(SyncRequested{});
        ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<SyncSucceeded>(sync->state()); }, 15000)) << c.name;
        test::drainEvents();
        dismissActiveToast();
      }
    }
  }
  // The language and theme belong to the process, so they are put back for the tests that follow.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}
