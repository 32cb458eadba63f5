/*
 * Lists, invites and removes the members of the signed-in landlord's team. Listing takes the
 * landlord's id from the locally stored user record and reads the users created by that id;
 * inviting and removing call backend functions. Errors leave as exceptions, unlike the Result
 * values of the grant sources, so callers have to catch them.
 */
#include "features/team/data/TeamMembersRemoteDataSource.h"

#include <set>

#include "core/backend/BackendClient.h"
#include "core/backend/rest/KeysetRead.h"
#include "core/data/models/UnreadableRows.h"
#include "core/foundation/AppLog.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthErrors.h"
#include "features/auth/data/AuthLocalDataSource.h"

namespace tenvora {
namespace {

constexpr int kTeamPageSize = 1000;

// Raised outside the coroutines: g++ 12 miscompiles a throw of a literal-built error inside one.
[[noreturn]] void failWith(const std::string& message) { throw PlainError(message); }

}  // namespace

TeamMembersRemoteDataSourceImpl::TeamMembersRemoteDataSourceImpl(std::shared_ptr<BackendClient> client,
                                                                 std::shared_ptr<AuthLocalDataSource> store,
                                                                 std::chrono::milliseconds timeout)
    : client_(std::move(client)), store_(std::move(store)), timeout_(timeout) {}

// Answers nullopt when the store cannot be read, holds no user, or holds a record without a
// textual user_id. The caller treats these alike, as nobody being signed in.
QCoro::Task<std::optional<std::string>> TeamMembersRemoteDataSourceImpl::signedInUserId() {
  auto stored = co_await store_->getUserData();
  if (!stored.ok() || !stored.value()) co_return std::nullopt;
  // The last argument turns parse exceptions off; broken text gives a discarded value, which the
  // next check catches.
  const Json record = Json::parse(*stored.value(), nullptr, false);
  if (record.is_discarded() || !record.is_object()) {
    consoleLine("Error parsing user data for ID: the stored user record is not a JSON object");
    co_return std::nullopt;
  }
  const auto it = record.find("user_id");
  // The type is tested first because get would throw on a user_id that is, say, a number.
  if (it == record.end() || !it->is_string()) co_return std::nullopt;
  co_return it->get<std::string>();
}

QCoro::Task<std::vector<UserModel>> TeamMembersRemoteDataSourceImpl::fetchTeamMembers() {
  const auto id = co_await signedInUserId();
  // failWith does not return, so the id can be dereferenced from here on.
  if (!id) failWith("Could not authenticate current user to fetch team members.");
  RestQuery query("users");
  query.eq("created_by", *id);
  query.timeout(timeout_);
  auto rows = co_await readEveryRow(client_->rest(), std::move(query), "user_id", kTeamPageSize);
  // A backend error ends the listing here, so a caller does not receive part of a team as if it
  // were all of it.
  if (!rows.ok()) throwBackendError(rows.error());
  // One member's odd row is skipped with a log line; the rest of the team is listed.
  std::set<std::string> unreadable;
  auto read = readRowsKeepingUnreadable<UserModel>(rows.value(), "users", "user_id", unreadable);
  if (!read.ok()) failWith(read.failure().message);
  std::vector<UserModel> members = std::move(read).value();
  appLog("Fetched " + std::to_string(members.size()) + " team members for landlord " + *id, LogLevel::info);
  co_return members;
}

QCoro::Task<> TeamMembersRemoteDataSourceImpl::inviteUser(std::string email, std::string firstName,
                                                          std::string lastName, UserRole) {
  Json body = Json::object();
  body["email"] = email;
  body["firstName"] = firstName;
  body["lastName"] = lastName;
  body["role"] = "manager";
  auto reply = co_await client_->invokeFunction("invite-user", std::move(body), timeout_);
  if (!reply.ok()) throwBackendError(reply.error());
  const FunctionResponse& r = reply.value();
  // A reply can arrive and still be a refusal: any status but 200 counts as failure. The
  // function's own error text is preferred, and the fixed sentence is used when it gives none.
  if (r.status != 200) failWith(r.errorText().value_or("Failed to invite user via server function."));
  appLog("Successfully invoked invite-user function for " + email, LogLevel::info);
}

QCoro::Task<> TeamMembersRemoteDataSourceImpl::removeTeamMember(std::string memberId) {
  // Carries the caught exception out of the handler, so that it is logged once and then raised
  // again with its original type.
  std::exception_ptr failure;
  try {
    Json body = Json::object();
    body["member_id"] = memberId;
    auto reply = co_await client_->invokeFunction("remove-team-member", std::move(body), timeout_);
    if (!reply.ok()) throwBackendError(reply.error());
    const FunctionResponse& r = reply.value();
    // Success leaves from inside the try; both kinds of failure throw into the catch below and
    // share its log line.
    if (r.status == 200) co_return;
    failWith(r.errorText().value_or("Failed to remove team member."));
  } catch (const std::exception& e) {
    appLog("Error invoking remove-team-member function: " + errorTextForm(e), LogLevel::error);
    failure = std::current_exception();
  }
  // Reached only through the catch, so failure is set by then; rethrowing an empty pointer would
  // be undefined.
  std::rethrow_exception(failure);
}

}  // namespace tenvora
