/*
 * Keeps a function's answer as received beside its decoded form, so that a body that is not JSON
 * is still readable.
 */
#include "core/backend/functions/FunctionResponse.h"

namespace tenvora {

FunctionResponse FunctionResponse::fromAnswer(int status, std::string body) {
  FunctionResponse out;
  out.status = status;
  out.rawBody = std::move(body);
  if (!out.rawBody.empty()) {
    // Parsing without exceptions gives a discarded value for malformed text; body then stays null.
    Json decoded = Json::parse(out.rawBody, nullptr, false);
    if (!decoded.is_discarded()) out.body = std::move(decoded);
  }
  return out;
}

std::optional<std::string> FunctionResponse::errorText() const {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find("error");
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace tenvora
