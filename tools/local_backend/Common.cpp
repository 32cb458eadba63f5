#include "tools/local_backend/Common.h"

namespace tenvora::local {
namespace {
Json orNull(const std::string& s) { return s.empty() ? Json() : Json(s); }
}  // namespace

ServerResponse ApiError::toResponse() const {
  Json body;
  body["code"] = code;
  body["details"] = orNull(details);
  body["hint"] = orNull(hint);
  body["message"] = message;
  return ServerResponse::json(status, body.dump());
}

ServerResponse authError(int status, const std::string& errorCode, const std::string& message) {
  Json body;
  body["code"] = status;
  body["error_code"] = errorCode;
  body["msg"] = message;
  return ServerResponse::json(status, body.dump());
}

ServerResponse functionError(int status, const std::string& message) {
  Json body;
  body["error"] = message;
  return ServerResponse::json(status, body.dump());
}

ServerResponse storageError(int status, const std::string& error, const std::string& message) {
  Json body;
  body["statusCode"] = std::to_string(status);
  body["error"] = error;
  body["message"] = message;
  return ServerResponse::json(status == 404 || status == 409 ? 400 : status, body.dump());
}

}  // namespace tenvora::local
