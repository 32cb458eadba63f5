#pragma once
#include <string>

#include "core/backend/http/HttpClient.h"
#include "core/foundation/Failure.h"
#include "core/foundation/Json.h"

namespace tenvora {

// How a backend call failed. Later code classifies by kind, status and code, never by text.
enum class BackendErrorKind {
  network,  // no answer: refused, reset, unreachable
  timeout,  // no answer within the request's time limit
  auth,     // the auth service refused (bad credentials, expired or missing session)
  http,     // any other answer outside 2xx (table, function, storage errors)
  decode,   // an answer that could not be read
};

// The backend service a call went to.
enum class BackendService { rest, auth, storage, functions, realtime };

struct BackendError {
  BackendErrorKind kind = BackendErrorKind::http;
  int status = 0;  // HTTP status; 0 without an answer
  // The backend's error body: database code ("23505"), or the auth service's error code
  // ("invalid_credentials"), with message, details and hint.
  std::string code;
  std::string message;
  std::string details;
  std::string hint;

  bool isNetwork() const { return kind == BackendErrorKind::network || kind == BackendErrorKind::timeout; }
  bool isAuth() const { return kind == BackendErrorKind::auth; }
  // An answer of a service that could not serve now (5xx, 408, 429): the same request may pass later.
  bool isUnavailable() const { return status >= 500 || status == 408 || status == 429; }

  // The service refused the session's access token itself (bad signature, expired, session ended), not the
  // caller's rights: the refresh token may still be good. REST and rpc answer 401 PGRST301, a server
  // function 401, storage 403 "Unauthorized" with the token's message, auth 403 "bad_jwt"; a realtime
  // channel gives its refusal as the message of an error without status (channelRefusal).
  bool refusesSessionToken(BackendService service) const;
  // The auth service refused the refresh token itself: 400 "invalid_grant", or a token or session that no
  // longer exists ("refresh_token_not_found", "refresh_token_already_used", "session_not_found",
  // "session_expired", "session_missing"). Only this ends a session; an overloaded service (429), another
  // refusal or an answer that cannot be read may pass later.
  bool refusesRefreshToken() const;

  // The usual text form, with message, code and details: what logs and sync classification read.
  // A timeout's text contains "timeout"; a network error's "connection".
  std::string toString() const;
  // NetworkFailure for network and timeout, AuthFailure for auth, ServerFailure otherwise.
  Failure toFailure() const;

  static BackendError network(std::string message);
  static BackendError timeout(std::string message);
  static BackendError auth(std::string message, std::string code = {}, int status = 0);
  static BackendError decode(std::string message, int status = 0);
  // A channel join refused with the service's reason.
  static BackendError channelRefusal(std::string reason);
  // Reads an answer outside 2xx: the REST shape {code, message, details, hint}, the auth shape
  // {error_code|error, msg|error_description|message}, the storage shape {statusCode, error, message}
  // or the function shape {error}.
  static BackendError fromResponse(const HttpResponse& response, bool authService = false);
  // A transport failure (no answer) or an error answer; for success answers this is not called.
  static BackendError fromFailedResponse(const HttpResponse& response, bool authService = false);

  bool operator==(const BackendError&) const = default;
};

}  // namespace tenvora
