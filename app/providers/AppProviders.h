#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "app/registry/ServiceRegistry.h"

namespace tenvora {

class UserSession;

// The application's shared state holders, each made on its first lookup and the same one for
// every later lookup: AuthBloc, SettingsBloc (given LoadSettings before it is handed out), UserBloc,
// SyncBloc, and any holder a later feature looks up. Page builders capture a getter (lazy<T>()) and
// call it when the page is built, so a holder no page asks for is never made. Holders made here
// are closed when the providers go away.
class AppProviders {
 public:
  explicit AppProviders(ServiceRegistry& registry);
  ~AppProviders();
  AppProviders(const AppProviders&) = delete;
  AppProviders& operator=(const AppProviders&) = delete;

  std::shared_ptr<UserSession> userSession();

  template <class T>
  std::shared_ptr<T> get() {
    const std::type_index key(typeid(T));
    if (auto it = made_.find(key); it != made_.end()) return std::any_cast<std::shared_ptr<T>>(it->second);
    std::shared_ptr<T> holder;
    if (auto c = creators_.find(key); c != creators_.end()) {
      holder = std::any_cast<std::function<std::shared_ptr<T>()>&>(c->second)();
    } else {
      holder = registry_.get<T>();
    }
    made_.emplace(key, holder);
    if constexpr (requires { holder->close(); }) {
      closers_.push_back([weak = std::weak_ptr<T>(holder)] {
        if (auto h = weak.lock(); h && !h->isClosed()) h->close();
      });
    }
    return holder;
  }

  // A getter for a page builder: looks the holder up when called.
  template <class T>
  std::function<std::shared_ptr<T>()> lazy() {
    return [this] { return get<T>(); };
  }

  template <class T>
  bool isMade() const {
    return made_.count(std::type_index(typeid(T))) > 0;
  }

  // How a holder is made when the registry's own lookup is not enough (SettingsBloc loads first).
  template <class T>
  void setCreator(std::function<std::shared_ptr<T>()> create) {
    creators_[std::type_index(typeid(T))] = std::move(create);
  }

  ServiceRegistry& registry() { return registry_; }

 private:
  ServiceRegistry& registry_;
  std::map<std::type_index, std::any> made_;
  std::map<std::type_index, std::any> creators_;
  std::vector<std::function<void()>> closers_;
};

}  // namespace tenvora
