/*
 * Carries out the account functions a client calls by name: sign-up, mailed codes, passwords,
 * e-mail changes and team invitations. handle checks the request and the caller, and run then
 * executes the named handler inside one database transaction. An account lives in two places that
 * the handlers keep in step: the sign-in account behind auth_ and the users row, whose created_by
 * is set for an invited member and null for a landlord's own sign-up. A matched code makes
 * verifyEmailOtp hand out a verification token, which setPassword or resetPassword later spends,
 * so a client verifies first and sets the password afterwards.
 */
#include "tools/local_backend/ServerFunctions.h"

#include "tools/local_backend/Policies.h"
#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Schema.h"
#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
// verifyEmailOtp gives this same text for a wrong code and for an address without an account, so
// its answer does not tell the two apart.
const char* kInvalidCode = "Invalid or expired verification code";
const char* kTooManyCodes = "Too many wrong codes for this email. Try again in an hour.";
const char* kSuspended = "Your account has been suspended. Please contact support.";

// A missing key, a null and an empty text all come back as an empty string; use sent where the
// difference between absent and empty matters.
std::string bodyText(const Json& b, const char* key) {
  auto it = b.find(key);
  return it != b.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Whether the body holds a text under the key (null counts as absent).
bool sent(const Json& b, const char* key) {
  auto it = b.find(key);
  return it != b.end() && it->is_string();
}
// An address as typed, without the blanks around it; lookups ignore the letter case.
std::string bodyAddress(const Json& b, const char* key) {
  std::string s = bodyText(b, key);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
bool plausibleEmail(const std::string& e) {
  const auto at = e.find('@');
  return at != std::string::npos && at > 0 && e.find('.', at) != std::string::npos && e.size() < 255;
}
Json ok(std::string message) {
  Json j;
  j["success"] = true;
  j["message"] = std::move(message);
  return j;
}
// The names of a sign-up as the account's metadata; with onlySent, just the fields the body holds.
Json signupNames(const Json& b, bool onlySent = false) {
  Json meta = Json::object();
  for (const auto& [key, field] : std::vector<std::pair<const char*, const char*>>{
           {"firstName", "first_name"}, {"lastName", "last_name"}, {"phone", "phone"}})
    if (!onlySent || sent(b, key)) meta[field] = bodyText(b, key);
  return meta;
}
// The purpose of a user's e-mail change codes: one per user, so that nobody ends another's pending change.
std::string emailChangePurpose(const std::string& userId) { return "email_change:" + userId; }
}  // namespace

// codes_ and codePacer_ copy the clock before clock_ takes it by move. Members are initialized in
// the order of their declaration, so both must stay declared ahead of clock_, or they would
// receive an empty pointer. onCommit_ may be empty, as its use is guarded; mail_ and
// inviteLinkBase_ are called without such a test.
ServerFunctions::ServerFunctions(sqlite::Database& db, AuthService& auth, std::shared_ptr<Clock> clock, MailSink mail,
                                 ChangeSink onCommit, std::function<std::string()> inviteLinkBase)
    : db_(db),
      auth_(auth),
      codes_(db, clock),
      codePacer_(clock, AccountCodes::kCodePace),
      clock_(std::move(clock)),
      mail_(std::move(mail)),
      onCommit_(std::move(onCommit)),
      inviteLinkBase_(std::move(inviteLinkBase)) {}

void ServerFunctions::createTables(sqlite::Database& db) {
  AccountCodes::createTables(db);
  // Pending sign-ups that a second sign-up named with another password.
  db.exec("CREATE TABLE IF NOT EXISTS signup_contests (user_id TEXT PRIMARY KEY)");
}

// Gives a null Json when the user has no row. Callers test is_object() before they call value(),
// which throws on anything but an object.
Json ServerFunctions::usersRow(const std::string& userId) const {
  auto row = db_.queryOne("SELECT * FROM users WHERE user_id = ?", {userId});
  if (!row) return Json();
  const TableDef* t = findTable("users");
  std::vector<std::string> cols;
  for (const auto& c : t->columns) cols.push_back(c.name);
  return RestService::rowToJson(*t, *row, cols);
}

// issue may give no code, and then no mail goes out. The callers are not told, so their answers
// read the same either way.
void ServerFunctions::mailCode(const std::string& email, const std::string& purpose, const std::string& subject,
                               const std::string& userId) {
  if (auto code = codes_.issue(email, purpose, userId)) mail_({email, subject, "Your code is " + *code, *code});
}

// Looks in both places an address can be held: the sign-in accounts and the users rows. exceptUser
// lets an account pass over its own entry, as signup needs for a pending account and
// verifyEmailChange for the caller.
bool ServerFunctions::addressTaken(const std::string& email, const std::string& exceptUser) const {
  if (auto id = auth_.userIdByEmail(email); id && *id != exceptUser) return true;
  return db_.queryOne("SELECT 1 FROM users WHERE email = ? COLLATE NOCASE AND user_id IS NOT ?", {email, exceptUser})
      .has_value();
}

// Settles what the handlers take for granted: the body is an object holding only texts and nulls,
// the function has a rule, and the caller satisfies it. An empty body counts as an empty object,
// so a function without parameters can be called with none.
ServerResponse ServerFunctions::handle(const ServerRequest& request, const Caller& caller, const std::string& name) {
  if (request.method != "POST") return functionError(405, "Method not allowed");
  const Json b = readRequestJson(request.body.empty() ? "{}" : request.body).value;
  if (!b.is_object()) return functionError(400, "The request body must be a JSON object.");
  const FunctionRule* rule = findRule(functionRules(), name);
  if (!rule) return functionError(404, "Function not found");
  // A null is let through because the helpers read it as absent: {"phone": null} passes, {"phone":
  // 5} is answered with 400 naming "phone".
  for (auto it = b.begin(); it != b.end(); ++it)
    if (!it->is_string() && !it->is_null()) return functionError(400, "\"" + it.key() + "\" must be a text.");
  if (rule->callers == Callers::signedIn && caller.anon) return functionError(401, rule->refusal);
  if (rule->callers == Callers::landlord && !caller.isLandlord()) return functionError(403, rule->refusal);
  // This applies to functions open to everybody as well, but only for a signed-in caller; without
  // a session there is no account whose block could be looked at.
  if (!caller.anon && caller.blocked) return functionError(403, kSuspended);
  if (name == "verify-email-otp") {
    // Across callers the guesses at an address are slowed, never refused; a caller's own lock answers at once.
    const std::string email = bodyAddress(b, "email"), from = request.caller;
    if (!codes_.locked(email, from) && !auth_.knownCaller(email, from)) {
      // The pacer sits outside run, so this request opens no transaction before its turn comes.
      // The last closure copies the body, the caller, the name and the origin, and so does not
      // depend on this call's locals. No result from the pacer means the guess was not carried
      // out, and that becomes a 429.
      auto paced = codePacer_.pace(
          AccountCodes::addressKey(email), from, codes_.callerFailures(email, from) == 0,
          [this, email] { return codes_.failuresThisHour(email); },
          [this, b, caller, name, from] { return run(b, caller, name, from); });
      return paced ? std::move(*paced) : functionError(429, kTooManyCodes);
    }
  }
  return run(b, caller, name, request.caller);
}

ServerResponse ServerFunctions::run(const Json& b, const Caller& caller, const std::string& name,
                                    const std::string& from) {
  // A refusal is a returned response, not an exception, so it is committed too: when signup drops
  // an ended sign-up and then refuses a short password, the removal stays. A handler must
  // therefore make its checks before any write that a refusal should not leave behind. A throw
  // skips the commit.
  auto tx = db_.transaction();
  ServerResponse r;
  // A new function needs both a rule, which handle looks up first, and a branch here. With only
  // one of the two it answers 404.
  if (name == "signup-with-otp") r = signup(b);
  else if (name == "verify-email-otp") r = verifyEmailOtp(b, from);
  else if (name == "resend-verification-code") r = resend(b);
  else if (name == "check-user-status") r = checkUserStatus(b);
  else if (name == "set-password") r = setPassword(b, caller);
  else if (name == "forgot-password") r = forgotPassword(b);
  else if (name == "reset-password") r = resetPassword(b);
  else if (name == "change-email") r = changeEmail(b, caller);
  else if (name == "verify-email-change-otp") r = verifyEmailChange(b, caller, from);
  else if (name == "invite-user") r = inviteUser(b, caller);
  else if (name == "remove-team-member") r = removeTeamMember(b, caller);
  else r = functionError(404, "Function not found");
  tx.commit();
  return r;
}

void ServerFunctions::prune() {
  codes_.prune();
  dropEndedSignUps();
}

// Removes self-made sign-ups whose address was never confirmed within the allowed time. With an
// address only that one is considered; without one, as prune calls it, all ended sign-ups go.
void ServerFunctions::dropEndedSignUps(const std::string& email) {
  // created_at is compared in whole seconds, so the clock's milliseconds are divided first. At
  // 10,000,000 ms and a lifetime of 3,600 s, the limit is 10,000 - 3,600 = 6,400: an account
  // created at 6,400 goes, one at 6,401 stays. Invited accounts are left out, however old they
  // are.
  const auto ended = db_.query(
      "SELECT id FROM auth_users WHERE email_confirmed_at IS NULL AND invited = 0 AND created_at <= ?"
      " AND (? = '' OR email = ? COLLATE NOCASE)",
      {clock_->nowUtc().millisecondsSinceEpoch() / 1000 - kPendingSignUpLifetime.count(), email, email});
  for (const auto& row : ended) {
    const std::string id = row.text("id").value_or("");
    // The created_by condition keeps an invited member's row even if its id turned up here. The
    // contest mark and the codes are removed along with the account, so that nothing stored under
    // the id outlives it.
    db_.execute("DELETE FROM users WHERE user_id = ? AND created_by IS NULL", {id});
    db_.execute("DELETE FROM signup_contests WHERE user_id = ?", {id});
    codes_.forgetAccount(id);
    auth_.deleteAccount(id);
  }
}

ServerResponse ServerFunctions::signup(const Json& b) {
  const std::string email = bodyAddress(b, "email"), password = bodyText(b, "password");
  if (!plausibleEmail(email)) return functionError(400, "A valid email is required.");
  // This has to come before the lookup below. Otherwise an ended sign-up would still count as
  // pending and hold the address with its old password and names.
  dropEndedSignUps(email);
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  const auto existing = auth_.userIdByEmail(email);
  if (existing) {
    // An existing account leads to one of three ways: confirmed is refused, invited is pointed to
    // its invitation, and a landlord's own pending sign-up goes on to have its code mailed anew.
    if (auth_.isConfirmed(*existing)) return functionError(400, "User already registered");
    auto row = db_.queryOne("SELECT created_by FROM users WHERE user_id = ?", {*existing});
    if (row && row->text("created_by")) return functionError(400, "This email was invited; accept the invitation instead.");
  }
  // Another account's row may hold the address; it is refused like a registered one, never a failed insert.
  if (addressTaken(email, existing.value_or(std::string()))) return functionError(400, "User already registered");
  std::string id;
  if (existing) {
    // A sign-up that is still waiting for its code keeps its password and names: whoever calls again only has
    // the code mailed anew. Another password marks it contested, so that a verification without one confirms
    // neither.
    id = *existing;
    // The mark is not taken back by a later sign-up: after "aaaaaa", then "bbbbbb", then "aaaaaa"
    // again the account stays contested until confirmSignup clears it or the sign-up is dropped.
    // OR IGNORE makes a second mismatch harmless.
    if (!auth_.checkPassword(id, password))
      db_.execute("INSERT OR IGNORE INTO signup_contests (user_id) VALUES (?)", {id});
  } else {
    // The users row is written without created_by, and that null is what later marks the account
    // as a landlord's own and not as an invited member.
    id = auth_.createAccount(email, password, false, false, signupNames(b));
    db_.execute(
        "INSERT INTO users (user_id, first_name, last_name, phone, email, country_code, is_blocked, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
        {id, bodyText(b, "firstName"), bodyText(b, "lastName"), bodyText(b, "phone"), email,
         bodyText(b, "countryCode"), clock_->nowUtc().toIso8601()});
  }
  mailCode(email, "signup", "Confirm your email", id);
  // The caller's own fields, never what the pending account holds.
  Json user;
  user["id"] = id;
  user["email"] = email;
  user["first_name"] = bodyText(b, "firstName");
  user["last_name"] = bodyText(b, "lastName");
  user["phone"] = bodyText(b, "phone");
  user["country_code"] = bodyText(b, "countryCode");
  Json answer = ok("Verification code sent to your email.");
  answer["user"] = user;
  return ServerResponse::json(200, answer.dump());
}

// Runs once a "signup" code has matched and decides which password and names the account ends up
// with. The contest mark is read first and then deleted, so it has no effect beyond this
// confirmation.
void ServerFunctions::confirmSignup(const std::string& userId, const Json& b) {
  const bool contested = db_.queryOne("SELECT 1 FROM signup_contests WHERE user_id = ?", {userId}).has_value();
  db_.execute("DELETE FROM signup_contests WHERE user_id = ?", {userId});
  const Json row = usersRow(userId);
  const bool invited = row.is_object() && row.value("created_by", Json()).is_string();
  // An invitee's first password goes through "set-password"; what the code's holder sends applies to a
  // landlord's own sign-up only, and only before its address is confirmed.
  if (invited || auth_.isConfirmed(userId)) {
    auth_.confirmEmail(userId);
    return;
  }
  // Three outcomes: a password sent along with the code replaces the stored one; with none sent, a
  // contested account loses its password; with none sent and no contest, the password from the
  // sign-up stays. The length was already checked by verifyEmailOtp.
  if (sent(b, "password")) {
    auth_.setPassword(userId, bodyText(b, "password"));
  } else if (contested) {
    // Nobody can tell whose password the account holds: none holds, and the owner of the address sets one
    // through a reset.
    db_.execute("UPDATE auth_users SET password_hash = NULL WHERE id = ?", {userId});
  }
  // Fields the body leaves out keep their stored value: a body with only "phone" changes the phone
  // and leaves both names. An empty text counts as sent and does overwrite.
  const Json names = signupNames(b, true);
  if (!names.empty()) {
    auth_.mergeUserMetadata(userId, names);
    // A column name cannot be a bound parameter, so it is joined into the statement from this
    // fixed list and never from the body; the value itself is bound.
    for (const auto& [key, column] : std::vector<std::pair<const char*, const char*>>{
             {"firstName", "first_name"}, {"lastName", "last_name"}, {"phone", "phone"}, {"countryCode", "country_code"}})
      if (sent(b, key))
        db_.execute(std::string("UPDATE users SET ") + column + " = ? WHERE user_id = ?", {bodyText(b, key), userId});
  }
  // From here on isConfirmed holds, so a further signup code for this account takes the early
  // return above and can no longer replace the password or names.
  auth_.confirmEmail(userId);
}

ServerResponse ServerFunctions::verifyEmailOtp(const Json& b, const std::string& from) {
  const std::string email = bodyAddress(b, "email"), code = bodyText(b, "code");
  // Checked before the code, so that a password that would be refused spends no code.
  if (sent(b, "password") && bodyText(b, "password").size() < 6)
    return functionError(400, "Password should be at least 6 characters.");
  const auto id = auth_.userIdByEmail(email);
  // An address without an account is guessed at and counted like any other.
  const auto verified =
      id ? codes_.verify(email, {"signup", "password_reset"}, code, from, *id) : codes_.verify(email, {}, code, from);
  if (verified.check == AccountCodes::Check::locked) return functionError(429, kTooManyCodes);
  if (verified.check != AccountCodes::Check::matched || !id) return functionError(400, kInvalidCode);
  // A "password_reset" code changes nothing on the account at this point; it only earns the token
  // below.
  if (verified.purpose == "signup") confirmSignup(*id, b);
  // Read after confirmSignup, so that the answer shows the names just stored.
  const Json row = usersRow(*id);
  Json user;
  user["id"] = *id;
  user["email"] = auth_.emailOf(*id).value_or(email);
  user["first_name"] = row.is_object() ? row.value("first_name", Json("")) : Json("");
  user["last_name"] = row.is_object() ? row.value("last_name", Json("")) : Json("");
  user["phone"] = row.is_object() ? row.value("phone", Json("")) : Json("");
  Json answer = ok("Email verified");
  answer["verified"] = true;
  answer["user"] = user;
  // The token remembers the purpose of the code that earned it: setPassword asks for a "signup"
  // proof and resetPassword for a "password_reset" one, so neither token serves in the other's
  // place.
  answer["verification_token"] = codes_.grantProof(
      email, *id, verified.purpose, verified.purpose == "signup" ? AccountCodes::kSignupProofLifetime : AccountCodes::kResetProofLifetime);
  return ServerResponse::json(200, answer.dump());
}

// The answer is the same whether or not the address has an account and whether or not a code went
// out. Any type other than "password_reset" is treated as a sign-up.
ServerResponse ServerFunctions::resend(const Json& b) {
  const std::string email = bodyAddress(b, "email"), type = bodyText(b, "type");
  if (auto id = auth_.userIdByEmail(email)) {
    if (type == "password_reset") {
      if (auth_.isConfirmed(*id)) mailCode(email, "password_reset", "Reset your password", *id);
    } else if (!auth_.isConfirmed(*id) || !auth_.hasPassword(*id)) {
      // Confirmed accounts without a password are included, so that an invitee who verified the
      // address but has not yet chosen a password can get a fresh code.
      mailCode(email, "signup", "Confirm your email", *id);
    }
  }
  return ServerResponse::json(200, ok("Verification code sent.").dump());
}

// Tells the client which page comes next. The tests run from the account's existence over who
// created it to whether it has a password, and two of the outcomes also mail a code.
ServerResponse ServerFunctions::checkUserStatus(const Json& b) {
  const std::string email = bodyAddress(b, "email");
  Json answer;
  const auto id = auth_.userIdByEmail(email);
  if (!id) {
    answer["status"] = "NO_ACCOUNT";
    answer["message"] = "No account was found for this email.";
    return ServerResponse::json(200, answer.dump());
  }
  const Json row = usersRow(*id);
  const bool invited = row.is_object() && row.value("created_by", Json()).is_string();
  const auto needsCode = [&] {
    mailCode(email, "signup", "Confirm your email", *id);
    answer["status"] = "NEEDS_EMAIL_VERIFICATION";
    answer["message"] = "Please verify your email with the code we sent.";
  };
  if (!invited) {
    if (!auth_.isConfirmed(*id)) {
      needsCode();
    } else {
      answer["status"] = "LANDLORD_ACCOUNT";
      answer["message"] = "This account belongs to a landlord and cannot be invited.";
    }
  } else if (auth_.hasPassword(*id)) {
    answer["status"] = "READY_TO_LOGIN";
    answer["message"] = "Your account is ready. Please log in.";
  } else if (codes_.useProof(bodyText(b, "verificationToken"), email, *id, {}, false)) {
    // The token was only looked at, not spent (the last argument is false), because setPassword
    // still needs it for the step this status leads to.
    answer["status"] = "INVITED_NEEDS_PASSWORD";
    answer["message"] = "Please create your password.";
    // Only to the holder of the address's verified code, and only what the password page needs.
    answer["user"] = Json{{"user_id", *id},
                          {"email", auth_.emailOf(*id).value_or(email)},
                          {"first_name", row.value("first_name", Json(""))},
                          {"last_name", row.value("last_name", Json(""))}};
  } else {
    needsCode();
  }
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::setPassword(const Json& b, const Caller& caller) {
  const std::string userId = bodyText(b, "userId"), password = bodyText(b, "password");
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  const auto email = auth_.emailOf(userId);
  // An unknown user id gives no address and hence no row, and ends in the same 403 as an account
  // that may not be changed.
  const Json row = email ? usersRow(userId) : Json();
  const bool invited = row.is_object() && row.value("created_by", Json()).is_string();
  // Only the invitee sets the first password: through the invitation's session, or with the proof of the
  // code sent to the invited address, which this spends.
  const bool bySession = !caller.anon && caller.userId == userId;
  // The order matters: useProof spends the token and therefore comes last. It is not reached when
  // the account is refused anyway or when the invitee's own session is enough.
  if (!email || !invited || auth_.hasPassword(userId) ||
      !(bySession || codes_.useProof(bodyText(b, "verificationToken"), *email, userId, "signup", true)))
    return functionError(403, "Not allowed to set the password of this account.");
  auth_.setPassword(userId, password);
  // The session came from the mailed invitation link or the proof from a mailed code, so the
  // address counts as confirmed without a further step.
  auth_.confirmEmail(userId);
  // The invitation is used: its link's session ends with every other, and the new password signs in.
  auth_.revokeSessions(userId);
  return ServerResponse::json(200, ok("Password set successfully").dump());
}

ServerResponse ServerFunctions::forgotPassword(const Json& b) {
  const std::string email = bodyAddress(b, "email");
  // An unconfirmed account gets no reset code; its way in is the signup code. The answer below
  // does not show the difference.
  if (auto id = auth_.userIdByEmail(email); id && auth_.isConfirmed(*id))
    mailCode(email, "password_reset", "Reset your password", *id);
  return ServerResponse::json(200, ok("If an account exists for this email, a reset code was sent.").dump());
}

ServerResponse ServerFunctions::resetPassword(const Json& b) {
  const std::string email = bodyAddress(b, "email"), password = bodyText(b, "newPassword");
  // Tested before the token is used, so a password that is too short does not cost the caller the
  // proof.
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  const auto id = auth_.userIdByEmail(email);
  if (!id || !codes_.useProof(bodyText(b, "verificationToken"), email, *id, "password_reset", true))
    return functionError(403, "Verify the reset code sent to this email first.");
  // This is also how a contested sign-up, confirmed without a password, gets its first one. Ending
  // the sessions afterwards makes every device sign in with the new password.
  auth_.setPassword(*id, password);
  auth_.revokeSessions(*id);
  // Whoever guessed at the address meanwhile keeps the owner out no longer.
  auth_.liftSignInLimits(email);
  return ServerResponse::json(200, ok("Password reset successful").dump());
}

ServerResponse ServerFunctions::changeEmail(const Json& b, const Caller& caller) {
  const std::string newEmail = bodyAddress(b, "newEmail");
  if (!plausibleEmail(newEmail)) return functionError(400, "A valid email is required.");
  if (!auth_.checkPassword(caller.userId, bodyText(b, "password"))) return functionError(400, "Invalid password.");
  // The right password counts as proof for this session even if the new address is refused on the
  // next line, since run commits refusals as well.
  auth_.markProved(caller.sessionId);
  if (addressTaken(newEmail)) return functionError(400, "This email is already in use.");
  // The code goes to the new address but is tied to the caller's id and purpose, so only this
  // account can redeem it. Nothing about the account changes until verifyEmailChange.
  mailCode(newEmail, emailChangePurpose(caller.userId), "Confirm your new email", caller.userId);
  return ServerResponse::json(200, ok("Verification code sent to new email.").dump());
}

ServerResponse ServerFunctions::verifyEmailChange(const Json& b, const Caller& caller, const std::string& from) {
  const std::string newEmail = bodyAddress(b, "email");
  const auto verified =
      codes_.verify(newEmail, {emailChangePurpose(caller.userId)}, bodyText(b, "code"), from, caller.userId);
  if (verified.check == AccountCodes::Check::locked) return functionError(429, kTooManyCodes);
  if (verified.check != AccountCodes::Check::matched) return functionError(400, kInvalidCode);
  // Tested again although changeEmail did so, because somebody else may have taken the address
  // while the code was on its way.
  if (addressTaken(newEmail, caller.userId)) return functionError(400, "This email is already in use.");
  auth_.markProved(caller.sessionId);
  // Read before anything is changed: the change record below carries both the old and the new row.
  const Json old = usersRow(caller.userId);
  auth_.changeEmail(caller.userId, newEmail);
  // Proofs and codes of the old address go with it.
  codes_.forgetAccount(caller.userId);
  // The address is held in the sign-in account and in the users row; both are changed within run's
  // transaction, so they cannot end up differing because one write failed.
  db_.execute("UPDATE users SET email = ? WHERE user_id = ?", {newEmail, caller.userId});
  const Json row = usersRow(caller.userId);
  if (onCommit_) onCommit_({{"users", "UPDATE", row, old}});
  Json answer = ok("Email updated");
  answer["user"] = row;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::inviteUser(const Json& b, const Caller& caller) {
  const std::string email = bodyAddress(b, "email");
  if (!plausibleEmail(email)) return functionError(400, "A valid email is required.");
  dropEndedSignUps(email);
  if (addressTaken(email)) return functionError(400, "A user with this email already exists.");
  std::string role = bodyText(b, "role");
  // Any other role, an empty one included, is turned into "manager" and not refused.
  if (role != "manager" && role != "assistant") role = "manager";
  Json meta;
  meta["first_name"] = bodyText(b, "firstName");
  meta["last_name"] = bodyText(b, "lastName");
  // The account starts without a password. This is the state in which checkUserStatus asks for one
  // and setPassword accepts a first one.
  const std::string id = auth_.createAccount(email, std::nullopt, false, true, meta);
  // created_by ties the member to the inviting landlord: the tests for an invited account and the
  // ownership check in removeTeamMember both read it.
  db_.execute(
      "INSERT INTO users (user_id, first_name, last_name, phone, email, role, created_by, is_blocked, created_at)"
      " VALUES (?, ?, ?, '', ?, ?, ?, 0, ?)",
      {id, bodyText(b, "firstName"), bodyText(b, "lastName"), email, role, caller.userId, clock_->nowUtc().toIso8601()});
  const Json session = auth_.issueSession(id, AuthService::SessionKind::invitation);
  // The base is asked for at each invitation, so it may change while the program runs. It must not
  // carry a query of its own, since "?" is appended here.
  const std::string link = inviteLinkBase_() + "?type=invite&access_token=" + session["access_token"].get<std::string>() +
                           "&refresh_token=" + session["refresh_token"].get<std::string>();
  // A member invited again within the minute gets the link alone; the accept-invite page asks for a code.
  const auto code = codes_.issue(email, "signup", id);
  mail_({email, "You were invited", "Open " + link + (code ? " or enter the code " + *code : std::string()),
         code.value_or(std::string())});
  Json answer = ok("Invitation sent");
  answer["user_id"] = id;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::removeTeamMember(const Json& b, const Caller& caller) {
  const std::string member = bodyText(b, "member_id");
  // Matching created_by against the caller limits this to the landlord's own members. A stranger's
  // member and an unknown id get the same 404.
  if (member.empty() || !db_.queryOne("SELECT 1 FROM users WHERE user_id = ? AND created_by = ?", {member, caller.userId}))
    return functionError(404, "Team member not found.");
  // The grants are removed explicitly and before the users row they refer to, so the order holds
  // whether or not the cascade in the schema is in force. Rows elsewhere that carry the member's
  // id in created_by stay, as no foreign key links them to users.
  db_.execute("DELETE FROM user_property_access WHERE user_id = ?", {member});
  db_.execute("DELETE FROM users WHERE user_id = ?", {member});
  codes_.forgetAccount(member);
  auth_.deleteAccount(member);
  return ServerResponse::json(200, ok("Team member removed").dump());
}

}  // namespace tenvora::local
