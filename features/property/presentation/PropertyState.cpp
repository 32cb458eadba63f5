/*
 * Reads the source tag and other text values out of a property state, so a listener can pick out
 * its own answers.
 */
#include "features/property/presentation/PropertyState.h"

namespace tenvora {

std::optional<std::string> sourceOf(const PropertyState& state) {
  return std::visit(
      [](const auto& s) -> std::optional<std::string> {
        // Decided at compile time for each alternative, so a state that gains a source member is
        // covered without a change here.
        if constexpr (requires { s.source; }) return s.source;
        else return std::nullopt;
      },
      state);
}

bool stateCarries(const PropertyState& state, std::string_view tag) {
  // An unset value matches no tag, not even an empty one.
  auto is = [tag](const std::optional<std::string>& v) { return v && *v == tag; };
  if (auto* s = std::get_if<PropertyLoading>(&state)) return is(s->message) || is(s->source);
  if (auto* s = std::get_if<PropertiesLoaded>(&state)) return is(s->parentId) || s->message == tag || is(s->source);
  if (auto* s = std::get_if<PropertyOperationSuccess>(&state)) return is(s->propertyId) || is(s->source);
  if (auto* s = std::get_if<PropertyFailure>(&state)) return s->message == tag || is(s->source);
  if (auto* s = std::get_if<PropertyCreationStarted>(&state)) return is(s->parentId);
  return false;
}

}  // namespace tenvora
