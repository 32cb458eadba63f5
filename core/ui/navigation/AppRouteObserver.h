#pragma once
#include <QPointer>
#include <QWidget>

#include <map>

namespace tenvora {

// A page that wants to know when a route is pushed over its own route or popped back to it.
class RouteAware {
 public:
  virtual ~RouteAware() = default;
  virtual void didPush() {}
  virtual void didPop() {}
  virtual void didPushNext() {}  // another route now covers this one
  virtual void didPopNext() {}   // the route above was popped; this one shows again
};

// The route observer of page routes: the router reports every push and pop of its pages, and the
// observer tells the subscribers of the routes concerned. A route is the page widget the router
// shows (routeOf finds it for any widget inside a page).
class RouteObserver {
 public:
  // Subscribes for the route; a second subscription of the same subscriber has no further effect.
  void subscribe(RouteAware* subscriber, QWidget* route);
  void unsubscribe(RouteAware* subscriber);
  bool isSubscribed(const RouteAware* subscriber) const { return subscribers_.count(const_cast<RouteAware*>(subscriber)) > 0; }

  // The router's reports. `previous` is the route below (push) or the one that shows again (pop).
  void didPush(QWidget* route, QWidget* previous);
  void didPop(QWidget* route, QWidget* previous);
  // The router replaced its whole stack (go) with `route`.
  void didReplaceAll(QWidget* route);

  QWidget* topmost() const { return top_; }
  bool isTopmost(const QWidget* route) const { return route && top_ == route; }

 private:
  template <class F>
  void notify(QWidget* route, F call);

  std::map<RouteAware*, QPointer<QWidget>> subscribers_;
  QPointer<QWidget> top_;
};

// The application's one route observer.
RouteObserver& appRouteObserver();

// The router page that holds the widget, or null when the widget is not inside a router page.
QWidget* routeOf(const QWidget* widget);
// Marks a widget as a router page shown by a navigator with these observers (router use).
void markAsRoute(QWidget* page);
// Marks the navigator's view and the route observer it reports to (router use).
void markAsNavigator(QWidget* view, RouteObserver* observer);
// The route observer of the navigator above the widget, or null when there is none.
RouteObserver* findAppRouteObserver(const QWidget* widget);

}  // namespace tenvora
