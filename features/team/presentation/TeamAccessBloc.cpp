/*
 * Handles the access events of the team screens and publishes the results as states. Loading a
 * user's ids or the landlord's grants goes through TeamAccessLoading to a loaded state or an
 * error. A grant or revoke works on the UserAccessLoaded state: it publishes the changed set
 * first, then awaits the backend-facing use case and undoes the change if that fails. The state is
 * therefore shared by the handlers, and has to be read again after an await.
 */
#include "features/team/presentation/TeamAccessBloc.h"

#include "core/foundation/AppLog.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {

TeamAccessBloc::TeamAccessBloc(AccessGrantUseCases useCases, std::shared_ptr<UserSession> session)
    : Bloc(TeamAccessInitial{}), useCases_(std::move(useCases)), session_(std::move(session)) {}

// The whole event travels along with its details because the handlers pass it to emitFor with
// every state they publish.
QCoro::Task<> TeamAccessBloc::onEvent(TeamAccessEvent event) {
  if (auto* u = std::get_if<UserAccessRequested>(&event)) co_await onUserAccess(event, *u);
  else if (std::holds_alternative<TeamAccessGrantsRequested>(event)) co_await onTeamGrants(event);
  else if (auto* g = std::get_if<PropertyAccessGrantRequested>(&event)) co_await onChange(event, g->userId, g->propertyId, true);
  else if (auto* r = std::get_if<PropertyAccessRevokeRequested>(&event)) co_await onChange(event, r->userId, r->propertyId, false);
}

// The pointer leads into the bloc's current state, so use it before the next emitFor or co_await
// and call this again afterwards.
const UserAccessLoaded* TeamAccessBloc::loadedFor(const std::string& userId) const {
  const auto* loaded = std::get_if<UserAccessLoaded>(&state());
  return loaded && loaded->userId == userId ? loaded : nullptr;
}

QCoro::Task<> TeamAccessBloc::onUserAccess(TeamAccessEvent event, UserAccessRequested e) {
  emitFor(event, TeamAccessLoading{});
  auto result = co_await (*useCases_.userAccess)(e.userId);
  if (!result) {
    appLog("❌ Failed to load access rights: " + result.failure().message, LogLevel::error);
    emitFor(event, TeamAccessError{result.failure().message});
    co_return;
  }
  const auto& ids = result.value();
  appLog("✅ Loaded " + std::to_string(ids.size()) + " access rights for user " + e.userId, LogLevel::info);
  // The set drops duplicate ids, so it can be smaller than the count logged above. Storing the
  // user id with it lets loadedFor refuse changes meant for another user.
  emitFor(event, UserAccessLoaded{std::set<std::string>(ids.begin(), ids.end()), e.userId});
}

QCoro::Task<> TeamAccessBloc::onTeamGrants(TeamAccessEvent event) {
  emitFor(event, TeamAccessLoading{});
  const auto landlordId = session_ ? session_->ownerId() : std::nullopt;
  // The null test of session_ comes first, since the next operand dereferences it. A session
  // without a user or an owner id ends here, before any request.
  if (!session_ || !session_->user() || !landlordId) {
    emitFor(event, TeamAccessError{"Could not identify the current user."});
    co_return;
  }
  appLog("🔄 Fetching all access grants for team of landlord " + *landlordId, LogLevel::info);
  auto result = co_await (*useCases_.teamGrants)(*landlordId);
  if (!result) {
    appLog("❌ Failed to fetch team access grants: " + result.failure().message, LogLevel::error);
    emitFor(event, TeamAccessError{result.failure().message});
    co_return;
  }
  appLog("✅ Successfully fetched " + std::to_string(result.value().size()) + " team access grants", LogLevel::info);
  emitFor(event, TeamAccessGrantsLoaded{std::move(result).value()});
}

// Grants and revokes share this path; `grant` picks the direction. The ids are taken by value, so
// they remain usable after the await.
QCoro::Task<> TeamAccessBloc::onChange(TeamAccessEvent event, std::string userId, std::string propertyId, bool grant) {
  const char* verb = grant ? "grant" : "revoke";
  const UserAccessLoaded* loaded = loadedFor(userId);
  if (!loaded) {
    appLog(std::string("⚠️ Cannot ") + verb + " access: invalid state " + describeValue(state()), LogLevel::warning);
    co_return;
  }
  // Nothing to do when the wanted and the present situation agree: a grant with the id in the set
  // (true == true) or a revoke without it (false == false). This also means that the undo below
  // reverses a real change.
  if (grant == (loaded->propertyIds.count(propertyId) > 0)) {
    appLog((grant ? "⏭️ Access already granted for property " : "⏭️ Access not granted for property ") + propertyId,
           LogLevel::debug);
    co_return;
  }
  // Counted only after both checks, so refused and needless requests get no number. The number
  // ties together the log lines of one operation.
  const std::uint64_t op = ++operations_;
  const std::string opText = " (op: " + std::to_string(op) + ")";
  // A copy, because `loaded` points to the published state, which must change through emitFor.
  UserAccessLoaded next = *loaded;
  if (grant) next.propertyIds.insert(propertyId);
  else next.propertyIds.erase(propertyId);
  emitFor(event, std::move(next));
  appLog((grant ? "➕ Optimistically granted access to property " : "➖ Optimistically revoked access to property ") +
             propertyId + opText,
         LogLevel::debug);
  AccessPair pair{userId, propertyId};
  VoidResult result;
  if (grant) result = co_await (*useCases_.grant)(std::move(pair));
  else result = co_await (*useCases_.revoke)(std::move(pair));
  if (result) {
    appLog(std::string(grant ? "✅ Grant" : "✅ Revoke") + " access completed successfully" + opText, LogLevel::info);
    co_return;
  }
  appLog(std::string(grant ? "❌ Grant" : "❌ Revoke") + " access failed" + opText + ": " + result.failure().message,
         LogLevel::error);
  // Only this property goes back, in the set as it is now: later changes stay.
  if (const UserAccessLoaded* now = loadedFor(userId)) {
    // Example: from {p1}, granting p2 publishes {p1, p2}. If p3 has been added by the time p2
    // fails, the undo starts from {p1, p2, p3} and gives {p1, p3}.
    UserAccessLoaded undone = *now;
    if (grant) undone.propertyIds.erase(propertyId);
    else undone.propertyIds.insert(propertyId);
    emitFor(event, std::move(undone));
  }
  // Comes after the restored set, so listeners see the set first. The error is then the state, and
  // further grants and revokes are refused until a user's access is loaded again.
  emitFor(event, TeamAccessError{result.failure().message});
}

}  // namespace tenvora
