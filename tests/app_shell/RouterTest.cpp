/*
 * Checks the routing layer without starting the whole application: query parsing, the route table
 * and its transition values, the router's navigation rules, the observer told of page changes, and
 * the drawer. The router tests share RouterFixture: pages are registered, make() builds the
 * router, and go() or push() navigates and waits until it is idle. ProbePage keeps a text, often
 * made from its arguments, so a test can tell which page was built and with what. The crash
 * reporter and the modal stream are shared by the process, unlike the rest of the state used here.
 */
#include <gtest/gtest.h>

#include "app/router/AppRouter.h"
#include "app/router/PageTransition.h"
#include "app/router/RouteTable.h"
#include "app/router/RouterViews.h"
#include "core/foundation/CrashReport.h"
#include "core/ui/navigation/QueryString.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/routes/ModalRoute.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingCrashReporter.h"

using namespace tenvora;

namespace {

// A page that names the arguments it was built with.
class ProbePage : public QWidget {
 public:
  explicit ProbePage(std::string what) : what(std::move(what)) {}
  std::string what;
};

// Owns the router together with everything it refers to. The config holds the addresses of pages
// and observer, and its lambdas capture this, so the fixture must stay where it is once make() has
// run.
struct RouterFixture {
  PageRegistry pages;
  // An empty optional means "no redirect", so by default a path is accepted as it stands.
  std::function<std::optional<std::string>(const std::string&)> guard = [](const std::string&) {
    return std::optional<std::string>();
  };
  std::vector<std::string> judged;
  std::unique_ptr<AppRouter> router;

  void make() {
    AppRouter::Config c;
    c.pages = &pages;
    // The guard is looked up at each call and not copied, so a test can swap it after make() and
    // the same router follows the new one.
    c.redirect = [this](std::string path) -> QCoro::Task<std::optional<std::string>> {
      judged.push_back(path);
      co_return guard(path);
    };
    // Read afresh on each question too, which lets a test take the role away halfway through.
    c.isLandlord = [this] { return landlord; };
    c.observers = {&observer};
    router = std::make_unique<AppRouter>(std::move(c));
  }
  void go(const std::string& l, RouteExtra e = {}) {
    router->go(l, std::move(e));
    // The redirect is a coroutine, so the new page need not be there when the router's go()
    // returns. Waiting for idle makes currentPage() fit to check.
    test::waitUntil([&] { return router->idle(); });
  }
  void push(const std::string& l, RouteExtra e = {}) {
    router->push(l, std::move(e));
    test::waitUntil([&] { return router->idle(); });
  }
  template <class T>
  T* top() const {
    // Gives null when the current page has another type, which is how the tests tell a ProbePage
    // from a RouterMessageView.
    return dynamic_cast<T*>(router->currentPage());
  }
  bool landlord = true;
  RouteObserver observer;
};

}  // namespace

TEST(ParseQueryString, SplitsDecodesAndSkipsMalformedPieces) {
  using Map = std::map<std::string, std::string>;
  const std::vector<std::pair<std::string, Map>> cases{
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"v=x%2By&w=x+y", {{"v", "x+y"}, {"w", "x+y"}}},  // an encoded plus decodes, a bare plus stays
      {"plain&a=b=c&ok=1", {{"ok", "1"}}},               // no "=" and two "=" are skipped
      {"=&k=", {{"", ""}, {"k", ""}}},                   // empty keys and values are kept
      {"k=1&k=2", {{"k", "2"}}},                         // the later pair wins
      {"type=invite&access_token=a%20b", {{"type", "invite"}, {"access_token", "a b"}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseQueryString(text), expected) << text;
  // Decoding happens once: %25 turns into a percent sign and %20 into a space. A second pass would
  // meet "% s", which is no valid escape.
  EXPECT_EQ(parseLocation("/blocked?message=100%25%20sure").query.at("message"), "100% sure");
  EXPECT_EQ(parseLocation("/home").path, "/home");
}

TEST(RouteTable, SplashAndBlockedFadeInEveryOtherRouteSlides) {
  // Pins the size of the table, so adding or removing a route fails here and draws attention to
  // the transition rule below.
  EXPECT_EQ(routeTable().size(), 24u);
  for (const auto& row : routeTable()) {
    const bool fades = row.path == "/splash" || row.path == "/blocked";
    EXPECT_EQ(row.transition, fades ? TransitionType::fadeIn : TransitionType::cupertino) << row.path;
  }
  EXPECT_EQ(transitionDurationMs(TransitionType::fadeIn), 500);
  EXPECT_EQ(reverseDurationMs(TransitionType::fadeIn), 300);  // popped: backwards in 300 ms
  EXPECT_EQ(transitionDurationMs(TransitionType::none), 0);
  const QSizeF size(400, 300);
  // At progress 0 the entering page stands one full width to the right, 400 for this size. At
  // progress 1 the page below has moved left by a third of the width, about -133.3.
  EXPECT_DOUBLE_EQ(transitionFrame(TransitionType::cupertino, 0, size).offset.x(), 400);
  EXPECT_DOUBLE_EQ(transitionFrame(TransitionType::cupertino, 1, size).belowOffsetX, -400.0 / 3);
  EXPECT_DOUBLE_EQ(transitionFrame(TransitionType::scale, 0, size).scale, 0.8);
  EXPECT_DOUBLE_EQ(transitionFrame(TransitionType::rotation, 0, size).rotationDegrees, 180);
  EXPECT_DOUBLE_EQ(transitionFrame(TransitionType::fadeIn, 0, size).opacity, 0);
}

TEST(AppRouter, UnknownPathsUnbuiltPagesAndWrongArgumentsGetTheRoutersOwnViews) {
  RouterFixture f;
  // The default covers a missing argument only; a value of the wrong type still ends in the error
  // view, as the 5 for "email" shows further down.
  f.pages.registerPage("/reset-password", [](RouteArgs& a) { return new ProbePage(a.value<std::string>("email", "")); });
  // Both arguments are required, so leaving one out must give the router's error view and not a
  // half-filled page.
  f.pages.registerPage("/property-details", [](RouteArgs& a) {
    return new ProbePage(a.required<std::string>("propertyId") + "/" +
                         std::string(enumName(a.required<PropertyType>("propertyType"))));
  });
  f.make();

  f.go("/reset-password", ExtraMap{{"email", std::string("a@b.c")}});
  ASSERT_NE(f.top<ProbePage>(), nullptr);
  EXPECT_EQ(f.top<ProbePage>()->what, "a@b.c");
  f.go("/reset-password");  // no extra: the default
  EXPECT_EQ(f.top<ProbePage>()->what, "");

  struct Bad {
    const char* name;
    std::string location;
    RouteExtra extra;
    RouterMessageView::Kind kind;
  };
  const std::vector<Bad> bad{
      {"no such route", "/nowhere", {}, RouterMessageView::Kind::error},
      {"a wrongly typed value", "/reset-password", ExtraMap{{"email", 5}}, RouterMessageView::Kind::error},
      {"an extra that is no map", "/reset-password", std::string("a@b.c"), RouterMessageView::Kind::error},
      {"a missing required value", "/property-details", ExtraMap{{"propertyId", std::string("p")}},
       RouterMessageView::Kind::error},
      {"a route whose page is not built", "/ledger", {}, RouterMessageView::Kind::notInBuild},
  };
  // The cases run on one router, so each also shows that it still navigates after the failure
  // before it.
  for (const auto& b : bad) {
    f.go(b.location, b.extra);
    auto* view = f.top<RouterMessageView>();
    ASSERT_NE(view, nullptr) << b.name;
    EXPECT_EQ(view->kind(), b.kind) << b.name;
    // The requested path is kept even though its page could not be shown.
    EXPECT_EQ(f.router->currentPath(), parseLocation(b.location).path) << b.name;
  }
  // With both arguments present the same route builds its page: "p", a slash and the enum's name
  // give "p/floor".
  f.go("/property-details", ExtraMap{{"propertyId", std::string("p")}, {"propertyType", PropertyType::floor}});
  EXPECT_EQ(f.top<ProbePage>()->what, "p/floor");
}

TEST(AppRouter, FollowsFiveRedirectsAndCallsASixthALoop) {
  RouterFixture f;
  f.pages.registerPage("/login", [](RouteArgs&) { return new ProbePage("login"); });
  int hops = 0;
  f.guard = [&](const std::string& path) -> std::optional<std::string> {
    if (path != "/home") return std::nullopt;
    return "/login";
  };
  f.make();
  f.go("/home");
  EXPECT_EQ(f.router->currentPath(), "/login");  // judged again there, and kept

  // A guard that never settles: "/a" → "/b" → "/a" ...
  f.guard = [&](const std::string& path) -> std::optional<std::string> {
    // Starting at "/login" the answers alternate between "/signup" and "/login" without end, and
    // hops counts how often the guard was asked.
    ++hops;
    return path == "/signup" ? "/login" : "/signup";
  };
  f.go("/login");
  // Five redirects are followed and the sixth answer gives the loop away, so the guard has been
  // asked six times.
  EXPECT_EQ(hops, AppRouter::kRedirectLimit + 1);
  auto* view = f.top<RouterMessageView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->kind(), RouterMessageView::Kind::error);

  // A chain of exactly five ends on its last location.
  hops = 0;
  f.guard = [&](const std::string&) -> std::optional<std::string> {
    // Calls 1 to 5 answer "/signup", "/login", "/signup", "/login", "/signup". Call 6 finds hops
    // above the limit and returns nothing, so the router settles on "/signup".
    if (++hops > AppRouter::kRedirectLimit) return std::nullopt;
    return hops % 2 ? "/signup" : "/login";
  };
  // The router holds a pointer to the registry, so a page registered after make() is still found.
  f.pages.registerPage("/signup", [](RouteArgs&) { return new ProbePage("signup"); });
  f.go("/login");
  ASSERT_NE(f.top<ProbePage>(), nullptr);
  EXPECT_EQ(f.top<ProbePage>()->what, "signup");
}

TEST(AppRouter, PushPopAndReplaceTellTheRouteObserverAndLeaveOnlyPathsInBreadcrumbs) {
  auto recorder = std::make_shared<test::RecordingCrashReporter>();
  setCrashReporter(recorder);
  RouterFixture f;
  for (const char* p : {"/home", "/team-management", "/blocked", "/help-support"})
    f.pages.registerPage(p, [p](RouteArgs&) { return new ProbePage(p); });
  // The path was already registered in the loop above. This later registration takes its place,
  // which the text "team" confirms below, and adds the landlord-only rule.
  f.pages.registerPage("/team-management", [](RouteArgs&) { return new ProbePage("team"); }, {.landlordOnly = true});
  f.make();

  struct Notices : RouteAware {
    std::vector<std::string> seen;
    void didPushNext() override { seen.push_back("pushNext"); }
    void didPopNext() override { seen.push_back("popNext"); }
  } home;
  f.go("/home");
  QWidget* homePage = f.router->currentPage();
  f.observer.subscribe(&home, homePage);
  f.observer.subscribe(&home, homePage);  // once only
  // One secret travels in the query and one in the extra, the two ways by which private values
  // could reach a breadcrumb.
  f.push("/blocked?message=my%20secret", ExtraMap{{"password", std::string("hunter2")}});
  EXPECT_TRUE(f.router->canPop());
  EXPECT_EQ(f.router->location(), "/blocked?message=my%20secret");
  f.router->pop();
  EXPECT_EQ(f.router->currentPage(), homePage);
  EXPECT_FALSE(f.router->canPop());
  f.router->pop();  // the last page stays
  EXPECT_EQ(f.router->currentPage(), homePage);
  // There is one "pushNext" in spite of the double subscription, and the second pop adds nothing
  // because it uncovered no page.
  EXPECT_EQ(home.seen, (std::vector<std::string>{"pushNext", "popNext"}));

  f.push("/help-support");
  f.router->replace("/team-management");
  // The fixture wraps only go() and push(), so replace() needs its own wait.
  test::waitUntil([&] { return f.router->idle(); });
  EXPECT_EQ(f.top<ProbePage>()->what, "team");
  // replace() swaps the top entry and keeps the one beneath: "/home" and "/team-management" make
  // two, where a push would have made three.
  EXPECT_EQ(f.router->view()->entries().size(), 2u);

  // Only a landlord may open a landlord-only page: anyone else lands on "/home".
  f.landlord = false;
  f.go("/team-management");
  ASSERT_NE(f.top<ProbePage>(), nullptr);
  EXPECT_EQ(f.top<ProbePage>()->what, "/home");

  ASSERT_FALSE(recorder->breadcrumbs.empty());
  for (const auto& b : recorder->breadcrumbs) {
    ASSERT_TRUE(b.data);
    // The whole object is turned into text, so a secret is found under whatever key it was stored.
    const std::string text = b.data->dump();
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(b.category, "navigation");
  }
  // Entry 0 belongs to the first visit to "/home", so entry 1 is the push, recorded here without
  // its query.
  EXPECT_EQ((*recorder->breadcrumbs[1].data)["to"], "/blocked");
  // The reporter is process-wide; clearing it keeps later tests from writing into this recorder.
  setCrashReporter(nullptr);
}

TEST(AppRouteObserver, FoundFromInsideARouterPageAndNoneAboveIt) {
  RouterFixture f;
  QWidget* inner = nullptr;
  f.pages.registerPage("/home", [&](RouteArgs&) {
    auto* page = new QWidget;
    // The widget sits two levels below the page, so the lookups have to climb through a parent
    // that is not the page itself.
    inner = new QWidget(new QWidget(page));
    return page;
  });
  f.make();
  f.go("/home");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(findAppRouteObserver(inner), &f.observer);
  EXPECT_EQ(routeOf(inner), f.router->currentPage());
  EXPECT_TRUE(f.observer.isTopmost(routeOf(inner)));
  // It has no parent and so no router page above it; both lookups must answer null.
  QWidget outside;
  EXPECT_EQ(findAppRouteObserver(&outside), nullptr);
  EXPECT_EQ(routeOf(&outside), nullptr);
}

TEST(PageRegistry, TheDrawerOpensOverThePageAndSaysSoOnTheModalSignal) {
  PageRegistry pages;
  QWidget page;
  page.resize(800, 600);
  page.show();
  pages.openDrawer(&page);  // none registered: nothing happens
  EXPECT_FALSE(pages.hasDrawer());
  std::vector<bool> modal;
  auto sub = modalOpenStream().subscribe([&](const bool& open) { modal.push_back(open); });
  pages.registerDrawer([] {
    auto* drawer = new QWidget;
    drawer->setFixedWidth(300);
    return drawer;
  });
  pages.openDrawer(&page);
  test::drainEvents();
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  // The drawer keeps its own width of 300, starts at the left edge and is stretched to the full
  // height of the route.
  EXPECT_EQ(ModalRoute::topmost()->contentRect(), QRect(0, 0, 300, ModalRoute::topmost()->height()));
  closeTopRoute(&page);
  test::drainEvents();
  // The exact list also shows that the earlier attempt without a drawer sent no signal, and that
  // subscribing delivered no initial value.
  EXPECT_EQ(modal, (std::vector<bool>{true, false}));
}
