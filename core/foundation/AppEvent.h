#pragma once
#include <string>

#include "core/foundation/Clock.h"
#include "core/foundation/TypeName.h"

namespace tenvora {

// Base of every event on the EventBus; concrete account events live with the accounts feature.
struct AppEvent {
  DateTime time = systemClock()->now();
  virtual ~AppEvent() = default;
  std::string eventTypeName() const { return demangledName(typeid(*this)); }
};

}  // namespace tenvora
