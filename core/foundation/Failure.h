#pragma once
#include <string>
#include <string_view>

namespace tenvora {

// The failure side of every use-case result.
// sessionExpired and accountBlocked are authentication failures (see isAuthFailure).
enum class FailureKind { server, network, cache, auth, sessionExpired, sessionSetup, emailNotConfirmed, accountBlocked };

struct Failure {
  FailureKind kind = FailureKind::server;
  std::string message;
  std::string email;  // only emailNotConfirmed: the address the sign-in was given

  static Failure server(std::string m) { return {FailureKind::server, std::move(m), {}}; }
  static Failure network(std::string m) { return {FailureKind::network, std::move(m), {}}; }
  static Failure cache(std::string m) { return {FailureKind::cache, std::move(m), {}}; }
  static Failure auth(std::string m) { return {FailureKind::auth, std::move(m), {}}; }
  static Failure sessionExpired(std::string m) { return {FailureKind::sessionExpired, std::move(m), {}}; }
  static Failure sessionSetup(std::string m) { return {FailureKind::sessionSetup, std::move(m), {}}; }
  static Failure emailNotConfirmed(std::string email, std::string m) {
    return {FailureKind::emailNotConfirmed, std::move(m), std::move(email)};
  }
  // The backend row of the signed-in user says blocked; the message is the reason shown to the user.
  static Failure accountBlocked(std::string reason) { return {FailureKind::accountBlocked, std::move(reason), {}}; }

  bool isAuthFailure() const {
    return kind == FailureKind::auth || kind == FailureKind::sessionExpired || kind == FailureKind::accountBlocked;
  }
  // The text form of a failure is the name of its kind.
  std::string_view kindName() const;

  bool operator==(const Failure&) const = default;
};

// "ServerFailure", "NetworkFailure", ...: the class names the rest of the system logs.
std::string_view failureKindName(FailureKind kind);

}  // namespace tenvora
