#include "core/backend/functions/FunctionResponse.h"

namespace tenvora {

std::optional<std::string> FunctionResponse::errorText() const {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find("error");
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace tenvora
