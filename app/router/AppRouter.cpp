/*
 * Turns navigation requests into changes of the page stack. go, push, replace and refresh only
 * queue a request; a single coroutine takes them in turn, lets the redirect judge the target,
 * builds the page and hands it to apply, which changes the stack and tells the observers. pop
 * bypasses the queue and acts at once. While it lives, the router is also the application's
 * Navigator and answers the app bar's questions about location and going back.
 */
#include "app/router/AppRouter.h"

#include "app/router/RouteTable.h"
#include "app/router/RouterViews.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/Clock.h"
#include "core/foundation/CrashReport.h"
#include "core/ui/appbar/AppBarContext.h"
#include "core/ui/navigation/QueryString.h"

namespace tenvora {

AppRouter::AppRouter(Config config, QObject* parent)
    : QObject(parent), config_(std::move(config)), view_(new PageStack()) {
  markAsNavigator(view_, config_.observers.empty() ? nullptr : config_.observers.back());
  setAppNavigator(this);
  auto& bar = AppBarContext::instance();
  QPointer<AppRouter> self(this);
  bar.location = [self] { return self ? QString::fromStdString(self->location()) : QString(); };
  bar.canGoBack = [self] { return self && self->canPop(); };
  bar.goBack = [self] {
    if (self) self->pop();
  };
}

AppRouter::~AppRouter() {
  // Withdraws only its own registration; another router may have taken the place since.
  if (appNavigator() == this) setAppNavigator(nullptr);
  auto& bar = AppBarContext::instance();
  bar.location = nullptr;
  bar.canGoBack = nullptr;
  bar.goBack = nullptr;
  // Once placed, the view belongs to its parent widget. Reading view_ here means the router must
  // be destroyed before that widget deletes the view.
  if (!view_->parent()) delete view_;
}

void AppRouter::start() {
  if (started_) return;
  started_ = true;
  go(config_.initialLocation);
}

std::string AppRouter::location() const {
  const auto& entries = view_->entries();
  return entries.empty() ? std::string() : entries.back().location;
}

// The path leaves out the query that location() keeps: "/a?x=1" has the path "/a".
std::string AppRouter::currentPath() const {
  const auto& entries = view_->entries();
  return entries.empty() ? std::string() : entries.back().path;
}

void AppRouter::go(const std::string& location, RouteExtra extra) { enqueue({Op::go, location, std::move(extra)}); }
void AppRouter::push(const std::string& location, RouteExtra extra) { enqueue({Op::push, location, std::move(extra)}); }
void AppRouter::replace(const std::string& location, RouteExtra extra) {
  enqueue({Op::replace, location, std::move(extra)});
}

bool AppRouter::canPop() const { return view_->entries().size() > 1; }

// Acts at once, without queue or guard, so a request still waiting for its guard is later applied
// to the shortened stack.
void AppRouter::pop() {
  if (!canPop()) return;
  const auto& entries = view_->entries();
  // Both values are taken before the pop, after which entries.back() is the page below.
  const std::string from = entries.back().path;
  QWidget* leaving = entries.back().page;
  view_->pop();
  QWidget* below = view_->top();
  recordBreadcrumb("didPop", from, currentPath());
  // The leaving page can still be used here, because the stack deletes it later through the event
  // loop.
  for (auto* o : config_.observers) o->didPop(leaving, below);
  publishContext();
  Q_EMIT navigated();
}

void AppRouter::refresh() {
  // The request being handled has already left the queue. A refresh made while its guard runs is
  // therefore queued, and judges the newer session.
  for (const auto& r : queue_)
    if (r.op == Op::refresh) return;  // one pending refresh covers the next
  enqueue({Op::refresh, {}, {}});
}

void AppRouter::enqueue(Request request) {
  queue_.push_back(std::move(request));
  // QCoro tasks start at once, so a guard that answers without waiting has the page in place
  // before go returns. Requests made meanwhile, for instance by an observer, join the queue and
  // are taken by the running loop instead of nesting.
  if (!running_) run();
}

QCoro::Task<> AppRouter::run() {
  QPointer<AppRouter> self(this);
  running_ = true;
  // The router may be destroyed while a request waits; self is tested first so that queue_ is not
  // touched then.
  while (self && !queue_.empty()) {
    Request next = std::move(queue_.front());
    queue_.pop_front();
    co_await handle(std::move(next));
  }
  if (self) running_ = false;
}

QCoro::Task<> AppRouter::handle(Request request) {
  QPointer<AppRouter> self(this);
  Op op = request.op;
  std::string target = request.location;
  RouteExtra extra = std::move(request.extra);
  if (op == Op::refresh) {
    // Without a page there is nothing to judge again.
    if (view_->entries().empty()) co_return;
    target = location();
  }
  // The guard's chain: each answer is judged again; more than the limit is a loop.
  int redirects = 0;
  bool loop = false;
  // The chain ends when the guard answers none or the target itself. From "/a" to "/b" and then
  // none, "/b" is built. Five redirects are followed; the sixth counts as a loop.
  while (config_.redirect) {
    const std::string path = parseLocation(target).path;
    const std::optional<std::string> next = co_await config_.redirect(path);
    // Members, config_ among them, may be gone after the wait, so this test must come before any
    // use of them.
    if (!self) co_return;
    if (!next || *next == target) break;
    if (++redirects > kRedirectLimit) {
      loop = true;
      break;
    }
    target = *next;
    extra = RouteExtra();  // arguments belong to the location that was asked for
    // A redirected push or replace clears the stack like go, so no earlier page stays below. A
    // redirected refresh becomes a real navigation and passes the return after the loop.
    op = Op::go;
  }
  if (op == Op::refresh) co_return;  // the guard lets the current page stay
  std::string path;
  QWidget* page = nullptr;
  if (loop) {
    path = parseLocation(request.location).path;
    appLog("Navigation error: redirect loop from " + path, LogLevel::warning);
    page = errorView(path, "redirect loop");
  } else {
    page = build(target, extra, path);
    if (parseLocation(target).path != path) target = path;  // a refused page was replaced by another
  }
  apply(op, page, target, path);
}

QWidget* AppRouter::errorView(const std::string& path, const std::string& reason) {
  consoleLine("❌ Navigation error on " + path + ": " + reason);
  QPointer<AppRouter> self(this);
  return new RouterMessageView(RouterMessageView::Kind::error, path, [self] {
    if (self) self->leaveMessageView();
  });
}

// Always returns a page: a missing route, a missing builder, a refused role or a failed build each
// gives a message view or another page. path is also a result, and names the page really built.
QWidget* AppRouter::build(const std::string& location, const RouteExtra& extra, std::string& path) {
  ParsedLocation parsed = parseLocation(location);
  path = parsed.path;
  const RouteEntry* entry = findRoute(path);
  if (!entry) {
    appLog("Navigation error: no route for " + path, LogLevel::warning);
    return errorView(path, "no such route");
  }
  const PageBuilder* builder = config_.pages ? config_.pages->page(path) : nullptr;
  if (!builder) {
    QPointer<AppRouter> self(this);
    return new RouterMessageView(RouterMessageView::Kind::notInBuild, path, [self] {
      if (self) self->leaveMessageView();
    });
  }
  if (config_.pages->isLandlordOnly(path) && config_.isLandlord && !config_.isLandlord()) {
    appLog("Navigation refused: " + path + " is for landlords only", LogLevel::warning);
    // The test for "/home" ends the recursion after one step, should that page itself be refused.
    // The inner call writes "/home" into path, by which handle sees that the target has changed.
    if (path != "/home" && findRoute("/home")) return build("/home", RouteExtra(), path);
    return errorView(path, "for landlords only");
  }
  RouteArgs args(path, std::move(parsed.query), extra);
  QWidget* page = (*builder)(args);
  // A builder may return a page and still report a failure through args. That page has no owner
  // yet, so it is deleted here.
  if (args.failure() || !page) {
    delete page;
    const std::string reason = args.failure().value_or("the page could not be built");
    appLog("Navigation error on " + path + ": " + reason, LogLevel::warning);
    return errorView(path, reason);
  }
  return page;
}

void AppRouter::apply(Op op, QWidget* page, const std::string& location, const std::string& path) {
  markAsRoute(page);
  const RouteEntry* route = findRoute(path);
  // Message views for unknown paths have no route and take this default.
  const TransitionType transition = route ? route->transition : TransitionType::cupertino;
  // The path and page before the change, read while the stack still has them.
  const std::string from = currentPath();
  QWidget* below = view_->top();
  PageStack::Entry entry{page, location, path, transition};
  switch (op) {
    case Op::push:
      view_->push(std::move(entry));
      recordBreadcrumb("didPush", from, path);
      for (auto* o : config_.observers) o->didPush(page, below);
      break;
    case Op::replace:
      view_->replaceTop(std::move(entry));
      recordBreadcrumb("didReplace", from, path);
      for (auto* o : config_.observers) o->didReplaceAll(page);
      break;
    // Only go arrives here, since handle returns for a refresh that was not redirected.
    default:
      view_->replaceAll(std::move(entry));
      recordBreadcrumb("didReplace", from, path);
      for (auto* o : config_.observers) o->didReplaceAll(page);
      break;
  }
  publishContext();
  Q_EMIT navigated();
}

void AppRouter::leaveMessageView() {
  if (canPop()) pop();
  else go("/home");
}

// Paths only: a query or an extra may carry a password or an invitation.
void AppRouter::recordBreadcrumb(const std::string& state, const std::string& from, const std::string& to) {
  mirrorLog("navigation " + state + " " + from + " -> " + to);
  auto reporter = crashReporter();
  if (!reporter) return;
  Json data = Json::object();
  data["state"] = state;
  if (!from.empty()) data["from"] = from;
  if (!to.empty()) data["to"] = to;
  reporter->addBreadcrumb(CrashBreadcrumb{"", std::string("navigation"), data, CrashBreadcrumbLevel::info, systemClock()->nowUtc()});
}

// The phase itself has not changed. The bar's location and back closures give new answers after a
// stack change but send no signal, so this one stands in for it.
void AppRouter::publishContext() { Q_EMIT AppBarContext::instance().authPhaseChanged(); }

}  // namespace tenvora
