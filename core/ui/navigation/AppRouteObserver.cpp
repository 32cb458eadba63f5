/*
 * Passes route changes on to the subscribers of the pages involved and remembers the topmost page.
 * Pages and navigator views are marked with dynamic widget properties, which the lookup functions
 * find by walking up the parent chain from any widget. A subscriber is held as a raw pointer, so
 * it must unsubscribe before it is destroyed.
 */
#include "core/ui/navigation/AppRouteObserver.h"

#include <QVariant>

#include <vector>

namespace tenvora {
namespace {
constexpr const char* kRouteProperty = "tenvoraRoute";
constexpr const char* kObserverProperty = "tenvoraRouteObserver";
}  // namespace

void RouteObserver::subscribe(RouteAware* subscriber, QWidget* route) {
  if (!subscriber || !route) return;
  // emplace keeps an existing entry, so moving a subscriber to another route needs unsubscribe
  // first.
  subscribers_.emplace(subscriber, QPointer<QWidget>(route));
}

void RouteObserver::unsubscribe(RouteAware* subscriber) { subscribers_.erase(subscriber); }

template <class F>
void RouteObserver::notify(QWidget* route, F call) {
  if (!route) return;
  // Collected first: a subscriber may unsubscribe while it is told.
  std::vector<RouteAware*> targets;
  // A destroyed page's QPointer reads null and so matches no route here.
  for (const auto& [subscriber, r] : subscribers_)
    if (r == route) targets.push_back(subscriber);
  // Each target is looked up again just before its call, because an earlier callback may have
  // removed it.
  for (RouteAware* s : targets)
    if (subscribers_.count(s)) call(s);
}

void RouteObserver::didPush(QWidget* route, QWidget* previous) {
  // Set before the callbacks, so isTopmost already gives the new answer inside them.
  top_ = route;
  notify(route, [](RouteAware* s) { s->didPush(); });
  notify(previous, [](RouteAware* s) { s->didPushNext(); });
}

void RouteObserver::didPop(QWidget* route, QWidget* previous) {
  top_ = previous;
  notify(route, [](RouteAware* s) { s->didPop(); });
  notify(previous, [](RouteAware* s) { s->didPopNext(); });
}

void RouteObserver::didReplaceAll(QWidget* route) {
  top_ = route;
  notify(route, [](RouteAware* s) { s->didPush(); });
}

RouteObserver& appRouteObserver() {
  static RouteObserver observer;
  return observer;
}

QWidget* routeOf(const QWidget* widget) {
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget())
    if (w->property(kRouteProperty).toBool()) return w;
  return nullptr;
}

void markAsRoute(QWidget* page) { page->setProperty(kRouteProperty, true); }

void markAsNavigator(QWidget* view, RouteObserver* observer) {
  view->setProperty(kObserverProperty, QVariant::fromValue(reinterpret_cast<quintptr>(observer)));
}

RouteObserver* findAppRouteObserver(const QWidget* widget) {
  for (auto* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kObserverProperty);
    // The nearest marked ancestor ends the search, even when the observer stored on it is null.
    if (v.isValid()) return reinterpret_cast<RouteObserver*>(v.value<quintptr>());
  }
  return nullptr;
}

}  // namespace tenvora
