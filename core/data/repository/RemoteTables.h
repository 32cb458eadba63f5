#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tenvora {

// The backend table of a stored model type by its name ("Payment" -> "lease_payments"); none for the summary
// models and anything else.
std::optional<std::string> remoteTableFor(std::string_view modelType);

// True for a file already in backend storage (text starting with "http"), false for a local path.
bool isRemoteFileRef(std::string_view text);

}  // namespace tenvora
