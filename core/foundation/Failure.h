#pragma once
#include <string>
#include <string_view>

namespace tenvora {

// The failure side of every use-case result.
enum class FailureKind { server, network, cache, auth, sessionExpired };

struct Failure {
  FailureKind kind = FailureKind::server;
  std::string message;

  static Failure server(std::string m) { return {FailureKind::server, std::move(m)}; }
  static Failure network(std::string m) { return {FailureKind::network, std::move(m)}; }
  static Failure cache(std::string m) { return {FailureKind::cache, std::move(m)}; }
  static Failure auth(std::string m) { return {FailureKind::auth, std::move(m)}; }
  static Failure sessionExpired(std::string m) { return {FailureKind::sessionExpired, std::move(m)}; }

  bool operator==(const Failure&) const = default;
};

// "ServerFailure", "NetworkFailure", ...: the class names the rest of the system logs.
std::string_view failureKindName(FailureKind kind);

}  // namespace tenvora
