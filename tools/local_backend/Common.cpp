/*
 * Builds the JSON error answers, one body shape per service, all serialized through one helper
 * that replaces invalid UTF-8 where a plain dump would throw.
 */
#include "tools/local_backend/Common.h"

namespace tenvora::local {
namespace {
// An empty string becomes JSON null, so the key using it stays in the body.
Json orNull(const std::string& s) { return s.empty() ? Json() : Json(s); }
// Error texts echo the request (a column, a filter, a path), whose bytes need not be UTF-8.
std::string text(const Json& body) { return body.dump(-1, ' ', false, Json::error_handler_t::replace); }
}  // namespace

ServerResponse ApiError::toResponse() const {
  Json body;
  body["code"] = code;
  body["details"] = orNull(details);
  body["hint"] = orNull(hint);
  body["message"] = message;
  return ServerResponse::json(status, text(body));
}

// Here "code" is the numeric status; the string code goes in "error_code".
ServerResponse authError(int status, const std::string& errorCode, const std::string& message) {
  Json body;
  body["code"] = status;
  body["error_code"] = errorCode;
  body["msg"] = message;
  return ServerResponse::json(status, text(body));
}

ServerResponse functionError(int status, const std::string& message) {
  Json body;
  body["error"] = message;
  return ServerResponse::json(status, text(body));
}

// The body keeps the real status, as a string, while 404 and 409 go out as HTTP 400: 404 gives
// "statusCode": "404" under a 400 response.
ServerResponse storageError(int status, const std::string& error, const std::string& message) {
  Json body;
  body["statusCode"] = std::to_string(status);
  body["error"] = error;
  body["message"] = message;
  return ServerResponse::json(status == 404 || status == 409 ? 400 : status, text(body));
}

}  // namespace tenvora::local
