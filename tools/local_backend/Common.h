#pragma once
#include <string>
#include <vector>

#include "core/foundation/Json.h"
#include "tools/local_backend/HttpServer.h"

namespace tenvora::local {

// Who sends a request, as its bearer token says.
struct Caller {
  bool anon = true;
  std::string userId;
  std::string email;
  std::string role;     // "landlord", "manager", ...; empty counts as landlord
  std::string ownerId;  // own id for a landlord, the inviting landlord's id otherwise
  std::string createdBy;
  std::string sessionId;
  bool blocked = false;  // the "users" row says "is_blocked": no writes, no server functions

  bool isLandlord() const { return !anon && (role.empty() || role == "landlord"); }
};

// An error answered in the backend's JSON shape; thrown inside the stand-in only.
struct ApiError {
  int status = 400;
  std::string code;
  std::string message;
  std::string details;
  std::string hint;

  ServerResponse toResponse() const;
};

// The auth service's error shape: {"code": status, "error_code": ..., "msg": ...}.
ServerResponse authError(int status, const std::string& errorCode, const std::string& message);
// A server function's error shape: {"error": message}.
ServerResponse functionError(int status, const std::string& message);
// The storage service's error shape.
ServerResponse storageError(int status, const std::string& error, const std::string& message);

// A committed row change, for realtime subscribers.
struct ChangeRecord {
  std::string table;
  std::string type;  // "INSERT", "UPDATE", "DELETE"
  Json record = Json::object();
  Json oldRecord = Json::object();
};

}  // namespace tenvora::local
