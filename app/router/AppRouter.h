#pragma once
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/router/PageStack.h"
#include "core/ui/navigation/AppRouteObserver.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

// The application's router: every location of the route table, the page stack, the session guard
// on every navigation and refresh, and the route observers. Requests run one after another in the
// order they were made; each waits for its guard.
class AppRouter : public QObject, public Navigator {
  Q_OBJECT
 public:
  // The guard: a location to go to instead of the path, or none to stay.
  using Redirect = std::function<QCoro::Task<std::optional<std::string>>(std::string path)>;
  static constexpr int kRedirectLimit = 5;

  struct Config {
    PageRegistry* pages = nullptr;
    Redirect redirect;
    std::string initialLocation = "/splash";
    std::function<bool()> isLandlord;  // for landlord-only pages; unset: every user may
    std::vector<RouteObserver*> observers{&appRouteObserver()};
  };

  explicit AppRouter(Config config, QObject* parent = nullptr);
  ~AppRouter() override;

  // The view of the pages; the caller places it (it has no parent until then).
  PageStack* view() const { return view_; }
  // Goes to the initial location.
  void start();

  std::string location() const override;
  void go(const std::string& location, RouteExtra extra = {}) override;
  void push(const std::string& location, RouteExtra extra = {}) override;
  void replace(const std::string& location, RouteExtra extra = {}) override;
  bool canPop() const override;
  void pop() override;

  // Runs the guard again for the current location (the session changed).
  void refresh();
  // Nothing is queued and no guard is running.
  bool idle() const { return queue_.empty() && !running_; }
  QWidget* currentPage() const { return view_->top(); }
  std::string currentPath() const;

 Q_SIGNALS:
  // After every change of the page stack.
  void navigated();

 private:
  enum class Op { go, push, replace, refresh };
  struct Request {
    Op op;
    std::string location;
    RouteExtra extra;
  };

  void enqueue(Request request);
  QCoro::Task<> run();
  QCoro::Task<> handle(Request request);
  QWidget* build(const std::string& location, const RouteExtra& extra, std::string& path);
  QWidget* errorView(const std::string& path, const std::string& reason);
  void apply(Op op, QWidget* page, const std::string& location, const std::string& path);
  void leaveMessageView();
  void recordBreadcrumb(const std::string& state, const std::string& from, const std::string& to);
  void publishContext();

  Config config_;
  PageStack* view_;
  std::deque<Request> queue_;
  bool running_ = false;
  bool started_ = false;
};

}  // namespace tenvora
