/*
 * Turns failed HTTP exchanges into one error type and answers what the failure means for the
 * session. fromFailedResponse separates transport failures from answered refusals and passes the
 * latter to fromResponse, which reads the JSON body. The two refuses methods then decide from
 * kind, status, code and message whether the access token was refused or the refresh token is
 * spent. toFailure reduces the error to a network, auth or server Failure.
 */
#include "core/backend/BackendError.h"

#include <cctype>

namespace tenvora {
namespace {
// A value that is not a string comes back as its JSON text, so a statusCode of 403 and one of
// "403" compare alike.
std::string textOf(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}
// Order is priority, and an empty text counts as missing: for {"msg": "", "message": "no"} the
// auth keys yield "no".
std::string firstText(const Json& body, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (auto t = textOf(body, k); !t.empty()) return t;
  return {};
}
std::string lowered(std::string text) {
  // std::tolower is undefined for most negative values, which a plain char can hold for non-ASCII
  // bytes.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}
}  // namespace

// The services signal a refused token differently, and a bare 401 is enough only for functions. A
// wrong yes costs a needless refresh and resend; a wrong no hands the refusal to the caller.
bool BackendError::refusesSessionToken(BackendService service) const {
  const std::string text = lowered(message);
  const bool namesToken = containsAny(text, {"jwt", "jws", "token", "signature"});
  switch (service) {
    case BackendService::rest:
      // PGRST303: newer REST layers' code for an expired or unreadable token.
      return kind == BackendErrorKind::http && status == 401 && (code == "PGRST301" || code == "PGRST303");
    case BackendService::functions: return kind == BackendErrorKind::http && status == 401;
    case BackendService::storage:
      // The storage body carries its own "statusCode"; a row-level refusal is 403 too but names no token.
      return kind == BackendErrorKind::http && (status == 403 || code == "403") && namesToken;
    case BackendService::auth: return kind == BackendErrorKind::auth && status == 403 && code == "bad_jwt";
    case BackendService::realtime:
      // A channel refusal brings only a reason text, so the wording decides: "Token has expired"
      // matches both lists, while "invalid topic" names no token.
      return status == 0 && namesToken && containsAny(text, {"invalid", "expired", "signature"});
  }
  return false;
}

// A yes makes refreshSession drop the session, so only a 4xx auth error with one of these exact
// codes counts; a 503, or a 400 with another code, keeps it.
bool BackendError::refusesRefreshToken() const {
  if (kind != BackendErrorKind::auth || status < 400 || status >= 500 || isUnavailable()) return false;
  for (const char* refused : {"invalid_grant", "refresh_token_not_found", "refresh_token_already_used",
                              "session_not_found", "session_expired", "session_missing"})
    if (code == refused) return true;
  return false;
}

BackendError BackendError::channelRefusal(std::string reason) {
  BackendError e;
  e.kind = BackendErrorKind::http;
  e.message = std::move(reason);
  return e;
}

std::string BackendError::toString() const {
  switch (kind) {
    case BackendErrorKind::network: return "Connection failed: " + message;
    case BackendErrorKind::timeout: return "Request timeout: " + message;
    case BackendErrorKind::decode: return "Invalid backend answer (status " + std::to_string(status) + "): " + message;
    case BackendErrorKind::auth: {
      std::string s = "AuthException(message: " + message + ", status: " + std::to_string(status);
      if (!code.empty()) s += ", code: " + code;
      return s + ")";
    }
    // The http kind uses the longer form below, which adds details and hint when present.
    case BackendErrorKind::http: break;
  }
  std::string s = "BackendError(status: " + std::to_string(status);
  if (!code.empty()) s += ", code: " + code;
  s += ", message: " + message;
  if (!details.empty()) s += ", details: " + details;
  if (!hint.empty()) s += ", hint: " + hint;
  return s + ")";
}

Failure BackendError::toFailure() const {
  if (isNetwork()) return Failure::network(toString());
  if (isAuth()) return Failure::auth(message);
  return Failure::server(toString());
}

BackendError BackendError::network(std::string message) {
  BackendError e;
  e.kind = BackendErrorKind::network;
  e.message = std::move(message);
  return e;
}

BackendError BackendError::timeout(std::string message) {
  BackendError e;
  e.kind = BackendErrorKind::timeout;
  e.message = std::move(message);
  return e;
}

BackendError BackendError::auth(std::string message, std::string code, int status) {
  BackendError e;
  e.kind = BackendErrorKind::auth;
  e.message = std::move(message);
  e.code = std::move(code);
  e.status = status;
  return e;
}

BackendError BackendError::decode(std::string message, int status) {
  BackendError e;
  e.kind = BackendErrorKind::decode;
  e.message = std::move(message);
  e.status = status;
  return e;
}

BackendError BackendError::fromResponse(const HttpResponse& response, bool authService) {
  BackendError e;
  e.kind = authService ? BackendErrorKind::auth : BackendErrorKind::http;
  e.status = response.status;
  const Json body = Json::parse(response.body, nullptr, false);
  if (body.is_object()) {
    if (authService) {
      e.code = firstText(body, {"error_code", "error"});
      e.message = firstText(body, {"msg", "error_description", "message"});
    } else {
      e.code = firstText(body, {"code", "statusCode"});
      e.message = firstText(body, {"message", "error", "msg"});
      e.details = textOf(body, "details");
      e.hint = textOf(body, "hint");
    }
  } else if (!response.body.empty() && response.body.size() < 500) {
    // A short body that is not a JSON object serves as the message itself; from 500 bytes on only
    // the status is given, as in "HTTP 502".
    e.message = response.body;
  }
  if (e.message.empty()) e.message = "HTTP " + std::to_string(response.status);
  return e;
}

BackendError BackendError::fromFailedResponse(const HttpResponse& response, bool authService) {
  // The transport error is looked at first because without an answer there is no status or body to
  // read; cancelled and client errors count as network failures.
  switch (response.error) {
    case HttpErrorKind::timeout: return timeout(response.errorMessage);
    case HttpErrorKind::network:
    case HttpErrorKind::cancelled: return network(response.errorMessage);
    case HttpErrorKind::client: {
      BackendError e = network(response.errorMessage);
      e.kind = BackendErrorKind::network;
      return e;
    }
    case HttpErrorKind::none: break;
  }
  return fromResponse(response, authService);
}

}  // namespace tenvora
