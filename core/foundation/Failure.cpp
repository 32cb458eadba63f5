/*
 * Maps a failure kind to a fixed name through one switch, which kindName() shares, so the free
 * function and the member agree.
 */
#include "core/foundation/Failure.h"

namespace tenvora {

std::string_view failureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::server: return "ServerFailure";
    case FailureKind::network: return "NetworkFailure";
    case FailureKind::cache: return "CacheFailure";
    case FailureKind::auth: return "AuthFailure";
    case FailureKind::sessionExpired: return "SessionExpiredFailure";
    case FailureKind::sessionSetup: return "SessionSetupFailure";
    case FailureKind::emailNotConfirmed: return "EmailNotConfirmedFailure";
    case FailureKind::accountBlocked: return "AccountBlockedFailure";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Failure";
}

std::string_view Failure::kindName() const { return failureKindName(kind); }

}  // namespace tenvora
