#pragma once
#include <QCoroTask>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/foundation/TypeName.h"

namespace tenvora {

// A lookup of something that is not registered, or a second registration of the same key.
// Wiring faults are programming errors: they surface at start-up, where configureDependencies
// turns them into its failure value.
class ServiceRegistryError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class ServiceLifetime { singleton, lazySingleton, factory, factoryWithParam, asyncSingleton };

// The composition root's service locator. Filled once at start-up; nothing is removed.
// Services are keyed by type and an optional instance name ("remote", "local").
// Single-threaded: used only on the UI thread.
class ServiceRegistry {
 public:
  struct Entry {
    std::string typeName;
    std::string instanceName;
    ServiceLifetime lifetime;
  };

  template <class T>
  void registerSingleton(std::shared_ptr<T> instance, std::string name = {}) {
    auto& slot = add<T>(name, ServiceLifetime::singleton);
    slot.instance = std::move(instance);
  }

  template <class T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> factory, std::string name = {}) {
    auto& slot = add<T>(name, ServiceLifetime::lazySingleton);
    slot.factory = std::move(factory);
  }

  template <class T>
  void registerFactory(std::function<std::shared_ptr<T>()> factory, std::string name = {}) {
    auto& slot = add<T>(name, ServiceLifetime::factory);
    slot.factory = std::move(factory);
  }

  // The factory receives the lookup's parameter, none when the caller gives none.
  template <class T, class P>
  void registerFactoryParam(std::function<std::shared_ptr<T>(std::optional<P>)> factory, std::string name = {}) {
    auto& slot = add<T>(name, ServiceLifetime::factoryWithParam);
    slot.paramFactory = std::move(factory);
    slot.paramType = typeid(P);
    // A plain get() is the lookup without a parameter.
    slot.callWithoutParam = [](Slot& s) -> std::any {
      return std::any_cast<std::function<std::shared_ptr<T>(std::optional<P>)>&>(s.paramFactory)(std::nullopt);
    };
  }

  // Waits for the factory; the service is registered once it is ready.
  template <class T>
  QCoro::Task<> registerSingletonAsync(std::function<QCoro::Task<std::shared_ptr<T>>()> factory, std::string name = {}) {
    checkFree<T>(name);
    auto instance = co_await factory();
    auto& slot = add<T>(name, ServiceLifetime::asyncSingleton);
    slot.instance = std::move(instance);
  }

  template <class T>
  bool isRegistered(const std::string& name = {}) const {
    return slots_.count(Key{typeid(T), name}) > 0;
  }

  template <class T>
  std::shared_ptr<T> get(const std::string& name = {}) {
    auto& slot = find<T>(name);
    switch (slot.lifetime) {
      case ServiceLifetime::singleton:
      case ServiceLifetime::asyncSingleton:
        return std::any_cast<std::shared_ptr<T>>(slot.instance);
      case ServiceLifetime::lazySingleton:
        if (!slot.instance.has_value()) {
          auto built = std::any_cast<std::function<std::shared_ptr<T>()>&>(slot.factory)();
          slot.instance = built;
          return built;
        }
        return std::any_cast<std::shared_ptr<T>>(slot.instance);
      case ServiceLifetime::factory:
        return std::any_cast<std::function<std::shared_ptr<T>()>&>(slot.factory)();
      case ServiceLifetime::factoryWithParam:
        return callParamFactory<T>(slot);
    }
    return {};
  }

  template <class T, class P>
  std::shared_ptr<T> getWithParam(std::optional<P> param, const std::string& name = {}) {
    auto& slot = find<T>(name);
    if (slot.lifetime != ServiceLifetime::factoryWithParam || slot.paramType != typeid(P)) {
      throw ServiceRegistryError(describe<T>(name) + " does not take a parameter of type " + typeName<P>());
    }
    return std::any_cast<std::function<std::shared_ptr<T>(std::optional<P>)>&>(slot.paramFactory)(std::move(param));
  }

  // Registrations in the order they were made.
  const std::vector<Entry>& registrations() const { return order_; }

 private:
  struct Key {
    std::type_index type;
    std::string name;
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : name < o.name; }
  };
  struct Slot {
    ServiceLifetime lifetime;
    std::any instance;
    std::any factory;
    std::any paramFactory;
    std::type_index paramType = typeid(void);
    std::function<std::any(Slot&)> callWithoutParam;
  };

  template <class T>
  static std::string describe(const std::string& name) {
    return name.empty() ? typeName<T>() : typeName<T>() + " (instance \"" + name + "\")";
  }

  template <class T>
  void checkFree(const std::string& name) const {
    if (isRegistered<T>(name)) throw ServiceRegistryError(describe<T>(name) + " is already registered");
  }

  template <class T>
  Slot& add(const std::string& name, ServiceLifetime lifetime) {
    checkFree<T>(name);
    auto& slot = slots_[Key{typeid(T), name}];
    slot.lifetime = lifetime;
    order_.push_back({typeName<T>(), name, lifetime});
    return slot;
  }

  template <class T>
  Slot& find(const std::string& name) {
    const auto it = slots_.find(Key{typeid(T), name});
    if (it == slots_.end()) throw ServiceRegistryError(describe<T>(name) + " is not registered");
    return it->second;
  }

  template <class T>
  std::shared_ptr<T> callParamFactory(Slot& slot) {
    return std::any_cast<std::shared_ptr<T>>(slot.callWithoutParam(slot));
  }

  std::map<Key, Slot> slots_;
  std::vector<Entry> order_;
};

}  // namespace tenvora

namespace tenvora {
// The process-wide registry that start-up fills.
ServiceRegistry& serviceRegistry();
}  // namespace tenvora
