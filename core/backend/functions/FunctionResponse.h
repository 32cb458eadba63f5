#pragma once
#include <optional>
#include <string>

#include "core/foundation/Json.h"

namespace tenvora {

// A server function's answer, error statuses included: callers read the status and the body.
struct FunctionResponse {
  int status = 0;
  Json body;            // the decoded JSON body; null when empty or not JSON
  std::string rawBody;  // as received

  // An answer as received: the body is decoded when it is JSON.
  static FunctionResponse fromAnswer(int status, std::string body);

  bool success() const { return status >= 200 && status < 300; }
  // The body's "error" text, when the body is an object holding one.
  std::optional<std::string> errorText() const;
};

}  // namespace tenvora
