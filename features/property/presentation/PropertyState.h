#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

inline constexpr const char* kMainCatalogueSource = "main_catalogue";
inline constexpr const char* kPropertiesLoadedMessage = "Properties Loaded";

struct PropertyInitial {
  bool operator==(const PropertyInitial&) const = default;
};
// Asks the shell to open the tab view for a blank unit. `request` counts the requests, so each one is a new
// state and is delivered even when parent and type repeat.
struct PropertyCreationStarted {
  std::optional<std::string> parentId;
  PropertyType propertyType = PropertyType::site;
  std::uint64_t request = 0;
  bool operator==(const PropertyCreationStarted&) const = default;
};

// The four answers to requests; each carries the request's source tag.
struct PropertyLoading {
  std::optional<std::string> message;
  OperationType operation = OperationType::read;
  bool remoteRefresh = false;
  std::optional<std::string> source;
  bool operator==(const PropertyLoading&) const = default;
};
// The only state that carries the node list, in building order.
struct PropertiesLoaded {
  std::vector<PropertyModel> properties;
  std::optional<std::string> parentId;
  std::string message = kPropertiesLoadedMessage;
  OperationType operation = OperationType::read;
  bool remoteRefresh = false;
  std::optional<std::string> source;
  bool operator==(const PropertiesLoaded&) const = default;
};
struct PropertyOperationSuccess {
  OperationType operation = OperationType::read;
  std::optional<std::string> propertyId;
  std::optional<PropertyModel> createdProperty;
  std::optional<PropertyModel> updatedProperty;
  std::optional<std::string> source;
  bool operator==(const PropertyOperationSuccess&) const = default;
};
struct PropertyFailure {
  std::string message;
  std::optional<std::string> source;
  bool operator==(const PropertyFailure&) const = default;
};

using PropertyState = std::variant<PropertyInitial, PropertyCreationStarted, PropertyLoading, PropertiesLoaded,
                                   PropertyOperationSuccess, PropertyFailure>;

// The source tag of a request answer; none for the other states and for untagged answers.
std::optional<std::string> sourceOf(const PropertyState& state);
// Whether `tag` is one of the state's text values (source, parentId, propertyId, message): how a details page
// picks its answers. The catalogue and the bulk form compare sourceOf alone.
bool stateCarries(const PropertyState& state, std::string_view tag);

}  // namespace tenvora
