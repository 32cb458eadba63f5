#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "core/foundation/Broadcast.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {

// Whether a state ends a reload asked under the source tag: its list or its failure.
inline bool answersReload(const PropertyState& state, const std::string& source) {
  return (std::holds_alternative<PropertiesLoaded>(state) || std::holds_alternative<PropertyFailure>(state)) &&
         sourceOf(state) == source;
}

// Listens for the answer of a reload asked under the source tag (the form a reload wait takes).
inline std::function<Subscription(std::function<void()>)> listenForReload(std::shared_ptr<PropertyBloc> bloc,
                                                                          std::string source) {
  return [bloc = std::move(bloc), source = std::move(source)](std::function<void()> answered) {
    if (!bloc) return Subscription();
    return bloc->listen([answered = std::move(answered), source](const PropertyState& state) {
      if (answersReload(state, source)) answered();
    });
  };
}

}  // namespace tenvora
