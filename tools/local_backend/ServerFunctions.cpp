#include "tools/local_backend/ServerFunctions.h"

#include "tools/local_backend/Policies.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Schema.h"
#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
constexpr std::chrono::seconds kCodeLifetime{600};
// After a verified code: how long the reset, or the first password of an invitee, may follow.
constexpr std::chrono::seconds kResetWindow{600};
constexpr std::chrono::seconds kSetPasswordWindow{1800};
constexpr int kCodeDigits = 6;
constexpr int kMaxCodeAttempts = 5;

std::string text(const Json& b, const char* key) {
  auto it = b.find(key);
  return it != b.end() && it->is_string() ? it->get<std::string>() : std::string();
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
}  // namespace

ServerFunctions::ServerFunctions(sqlite::Database& db, AuthService& auth, std::shared_ptr<Clock> clock, MailSink mail,
                                 ChangeSink onCommit, std::function<std::string()> inviteLinkBase)
    : db_(db),
      auth_(auth),
      clock_(std::move(clock)),
      mail_(std::move(mail)),
      onCommit_(std::move(onCommit)),
      inviteLinkBase_(std::move(inviteLinkBase)) {}

void ServerFunctions::createTables(sqlite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_codes (email TEXT NOT NULL COLLATE NOCASE, purpose TEXT NOT NULL,"
      " code_hash TEXT NOT NULL, user_id TEXT, expires_at INTEGER, verified_at INTEGER, consumed INTEGER DEFAULT 0,"
      " attempts INTEGER DEFAULT 0, PRIMARY KEY (email, purpose))");
}

std::int64_t ServerFunctions::now() const { return clock_->nowUtc().millisecondsSinceEpoch() / 1000; }

Json ServerFunctions::usersRow(const std::string& userId) const {
  auto row = db_.queryOne("SELECT * FROM users WHERE user_id = ?", {userId});
  if (!row) return Json();
  const TableDef* t = findTable("users");
  std::vector<std::string> cols;
  for (const auto& c : t->columns) cols.push_back(c.name);
  return RestService::rowToJson(*t, *row, cols);
}

void ServerFunctions::sendCode(const std::string& email, const std::string& purpose, const std::string& subject,
                               const std::string& userId) {
  const std::string code = randomDigits(kCodeDigits);
  db_.execute(
      "INSERT OR REPLACE INTO auth_codes (email, purpose, code_hash, user_id, expires_at, verified_at, consumed, attempts)"
      " VALUES (?, ?, ?, ?, ?, NULL, 0, 0)",
      {email, purpose, sha256Hex(code), userId, now() + kCodeLifetime.count()});
  mail_({email, subject, "Your code is " + code, code});
}

bool ServerFunctions::verifyCode(const std::string& email, const std::string& purpose, const std::string& code,
                                 const std::string& userId) {
  auto row = db_.queryOne("SELECT * FROM auth_codes WHERE email = ? AND purpose = ?", {email, purpose});
  if (!row || row->integer("consumed").value_or(1) != 0 || row->integer("expires_at").value_or(0) <= now()) return false;
  if (row->integer("attempts").value_or(0) >= kMaxCodeAttempts) return false;
  if (!userId.empty() && row->text("user_id").value_or("") != userId) return false;
  if (!constantTimeEqual(sha256Hex(code), row->text("code_hash").value_or(""))) {
    db_.execute("UPDATE auth_codes SET attempts = attempts + 1 WHERE email = ? AND purpose = ?", {email, purpose});
    return false;
  }
  db_.execute("UPDATE auth_codes SET verified_at = ?, expires_at = 0 WHERE email = ? AND purpose = ?", {now(), email, purpose});
  return true;
}

bool ServerFunctions::verifiedWithin(const std::string& email, const std::string& purpose, std::chrono::seconds window,
                                     bool take) {
  auto row = db_.queryOne("SELECT verified_at, consumed FROM auth_codes WHERE email = ? AND purpose = ?", {email, purpose});
  if (!row || !row->integer("verified_at") || row->integer("consumed").value_or(1) != 0) return false;
  if (*row->integer("verified_at") + window.count() < now()) return false;
  if (take) db_.execute("UPDATE auth_codes SET consumed = 1 WHERE email = ? AND purpose = ?", {email, purpose});
  return true;
}

ServerResponse ServerFunctions::handle(const ServerRequest& request, const Caller& caller, const std::string& name) {
  if (request.method != "POST") return functionError(405, "Method not allowed");
  const Json b = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
  if (!b.is_object()) return functionError(400, "The request body must be a JSON object.");
  const FunctionRule* rule = findRule(functionRules(), name);
  if (!rule) return functionError(404, "Function not found");
  if (rule->callers == Callers::signedIn && caller.anon) return functionError(401, rule->refusal);
  if (rule->callers == Callers::landlord && !caller.isLandlord()) return functionError(403, rule->refusal);
  auto tx = db_.transaction();
  ServerResponse r;
  if (name == "signup-with-otp") r = signup(b);
  else if (name == "verify-email-otp") r = verifyEmailOtp(b);
  else if (name == "resend-verification-code") r = resend(b);
  else if (name == "check-user-status") r = checkUserStatus(b);
  else if (name == "set-password") r = setPassword(b, caller);
  else if (name == "forgot-password") r = forgotPassword(b);
  else if (name == "reset-password") r = resetPassword(b);
  else if (name == "change-email") r = changeEmail(b, caller);
  else if (name == "verify-email-change-otp") r = verifyEmailChange(b, caller);
  else if (name == "invite-user") r = inviteUser(b, caller);
  else if (name == "remove-team-member") r = removeTeamMember(b, caller);
  else r = functionError(404, "Function not found");
  tx.commit();
  return r;
}

ServerResponse ServerFunctions::signup(const Json& b) {
  const std::string email = text(b, "email"), password = text(b, "password");
  if (!plausibleEmail(email)) return functionError(400, "A valid email is required.");
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  Json meta;
  meta["first_name"] = text(b, "firstName");
  meta["last_name"] = text(b, "lastName");
  meta["phone"] = text(b, "phone");
  std::string id;
  if (auto existing = auth_.userIdByEmail(email)) {
    if (auth_.isConfirmed(*existing)) return functionError(400, "User already registered");
    auto row = db_.queryOne("SELECT created_by FROM users WHERE user_id = ?", {*existing});
    if (row && row->text("created_by")) return functionError(400, "This email was invited; accept the invitation instead.");
    id = *existing;
    auth_.setPassword(id, password);
  } else {
    id = auth_.createAccount(email, password, false, false, meta);
  }
  db_.execute(
      "INSERT INTO users (user_id, first_name, last_name, phone, email, country_code, is_blocked, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?, 0, ?) ON CONFLICT(user_id) DO UPDATE SET first_name = excluded.first_name,"
      " last_name = excluded.last_name, phone = excluded.phone, country_code = excluded.country_code",
      {id, text(b, "firstName"), text(b, "lastName"), text(b, "phone"), email, text(b, "countryCode"),
       clock_->nowUtc().toIso8601()});
  sendCode(email, "signup", "Confirm your email");
  Json user;
  user["id"] = id;
  user["email"] = email;
  user["first_name"] = text(b, "firstName");
  user["last_name"] = text(b, "lastName");
  user["phone"] = text(b, "phone");
  user["country_code"] = text(b, "countryCode");
  Json answer = ok("Verification code sent to your email.");
  answer["user"] = user;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::verifyEmailOtp(const Json& b) {
  const std::string email = text(b, "email"), code = text(b, "code");
  const auto id = auth_.userIdByEmail(email);
  if (!id || code.empty()) return functionError(400, "Invalid or expired verification code");
  if (verifyCode(email, "signup", code)) {
    auth_.confirmEmail(*id);
  } else if (!verifyCode(email, "password_reset", code)) {
    return functionError(400, "Invalid or expired verification code");
  }
  const Json row = usersRow(*id);
  Json user;
  user["id"] = *id;
  user["email"] = email;
  user["first_name"] = row.is_object() ? row.value("first_name", Json("")) : Json("");
  user["last_name"] = row.is_object() ? row.value("last_name", Json("")) : Json("");
  user["phone"] = row.is_object() ? row.value("phone", Json("")) : Json("");
  Json answer = ok("Email verified");
  answer["verified"] = true;
  answer["user"] = user;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::resend(const Json& b) {
  const std::string email = text(b, "email"), type = text(b, "type");
  if (auto id = auth_.userIdByEmail(email)) {
    if (type == "password_reset") {
      if (auth_.isConfirmed(*id)) sendCode(email, "password_reset", "Reset your password");
    } else if (!auth_.isConfirmed(*id) || !auth_.hasPassword(*id)) {
      sendCode(email, "signup", "Confirm your email");
    }
  }
  return ServerResponse::json(200, ok("Verification code sent.").dump());
}

ServerResponse ServerFunctions::checkUserStatus(const Json& b) {
  const std::string email = text(b, "email");
  Json answer;
  const auto id = auth_.userIdByEmail(email);
  if (!id) {
    answer["status"] = "NO_ACCOUNT";
    answer["message"] = "No account was found for this email.";
    return ServerResponse::json(200, answer.dump());
  }
  const Json row = usersRow(*id);
  const bool invited = row.is_object() && row.value("created_by", Json()).is_string();
  if (!invited) {
    if (!auth_.isConfirmed(*id)) {
      sendCode(email, "signup", "Confirm your email");
      answer["status"] = "NEEDS_EMAIL_VERIFICATION";
      answer["message"] = "Please verify your email with the code we sent.";
    } else {
      answer["status"] = "LANDLORD_ACCOUNT";
      answer["message"] = "This account belongs to a landlord and cannot be invited.";
    }
  } else if (auth_.hasPassword(*id)) {
    answer["status"] = "READY_TO_LOGIN";
    answer["message"] = "Your account is ready. Please log in.";
  } else if (auth_.isConfirmed(*id) && verifiedWithin(email, "signup", kSetPasswordWindow, false)) {
    answer["status"] = "INVITED_NEEDS_PASSWORD";
    answer["message"] = "Please create your password.";
    // Only what the password page needs; no other status names the account.
    answer["user"] = Json{{"user_id", *id},
                          {"email", email},
                          {"first_name", row.value("first_name", Json(""))},
                          {"last_name", row.value("last_name", Json(""))}};
  } else {
    sendCode(email, "signup", "Confirm your email");
    answer["status"] = "NEEDS_EMAIL_VERIFICATION";
    answer["message"] = "Please verify your email with the code we sent.";
  }
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::setPassword(const Json& b, const Caller& caller) {
  const std::string userId = text(b, "userId"), password = text(b, "password");
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  const auto email = auth_.emailOf(userId);
  const Json row = email ? usersRow(userId) : Json();
  const bool invited = row.is_object() && row.value("created_by", Json()).is_string();
  // Only the invitee sets the first password: through the invitation's session, or right after
  // verifying the code sent to the invited address.
  const bool bySession = !caller.anon && caller.userId == userId;
  if (!email || !invited || auth_.hasPassword(userId) ||
      !(bySession || verifiedWithin(*email, "signup", kSetPasswordWindow, true)))
    return functionError(403, "Not allowed to set the password of this account.");
  auth_.setPassword(userId, password);
  auth_.confirmEmail(userId);
  return ServerResponse::json(200, ok("Password set successfully").dump());
}

ServerResponse ServerFunctions::forgotPassword(const Json& b) {
  const std::string email = text(b, "email");
  if (auto id = auth_.userIdByEmail(email); id && auth_.isConfirmed(*id))
    sendCode(email, "password_reset", "Reset your password");
  return ServerResponse::json(200, ok("If an account exists for this email, a reset code was sent.").dump());
}

ServerResponse ServerFunctions::resetPassword(const Json& b) {
  const std::string email = text(b, "email"), password = text(b, "newPassword");
  if (password.size() < 6) return functionError(400, "Password should be at least 6 characters.");
  const auto id = auth_.userIdByEmail(email);
  if (!id || !verifiedWithin(email, "password_reset", kResetWindow, true))
    return functionError(403, "Verify the reset code sent to this email first.");
  auth_.setPassword(*id, password);
  auth_.revokeSessions(*id);
  return ServerResponse::json(200, ok("Password reset successful").dump());
}

ServerResponse ServerFunctions::changeEmail(const Json& b, const Caller& caller) {
  const std::string newEmail = text(b, "newEmail");
  if (!plausibleEmail(newEmail)) return functionError(400, "A valid email is required.");
  if (!auth_.checkPassword(caller.userId, text(b, "password"))) return functionError(400, "Invalid password.");
  if (auth_.userIdByEmail(newEmail)) return functionError(400, "This email is already in use.");
  sendCode(newEmail, "email_change", "Confirm your new email", caller.userId);
  return ServerResponse::json(200, ok("Verification code sent to new email.").dump());
}

ServerResponse ServerFunctions::verifyEmailChange(const Json& b, const Caller& caller) {
  const std::string newEmail = text(b, "email");
  if (!verifyCode(newEmail, "email_change", text(b, "code"), caller.userId))
    return functionError(400, "Invalid or expired verification code");
  if (auth_.userIdByEmail(newEmail)) return functionError(400, "This email is already in use.");
  const Json old = usersRow(caller.userId);
  auth_.changeEmail(caller.userId, newEmail);
  db_.execute("UPDATE users SET email = ? WHERE user_id = ?", {newEmail, caller.userId});
  const Json row = usersRow(caller.userId);
  if (onCommit_) onCommit_({{"users", "UPDATE", row, old}});
  Json answer = ok("Email updated");
  answer["user"] = row;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::inviteUser(const Json& b, const Caller& caller) {
  const std::string email = text(b, "email");
  if (!plausibleEmail(email)) return functionError(400, "A valid email is required.");
  if (auth_.userIdByEmail(email)) return functionError(400, "A user with this email already exists.");
  std::string role = text(b, "role");
  if (role != "manager" && role != "assistant") role = "manager";
  Json meta;
  meta["first_name"] = text(b, "firstName");
  meta["last_name"] = text(b, "lastName");
  const std::string id = auth_.createAccount(email, std::nullopt, false, true, meta);
  db_.execute(
      "INSERT INTO users (user_id, first_name, last_name, phone, email, role, created_by, is_blocked, created_at)"
      " VALUES (?, ?, ?, '', ?, ?, ?, 0, ?)",
      {id, text(b, "firstName"), text(b, "lastName"), email, role, caller.userId, clock_->nowUtc().toIso8601()});
  const Json session = auth_.issueSession(id);
  const std::string link = inviteLinkBase_() + "?type=invite&access_token=" + session["access_token"].get<std::string>() +
                           "&refresh_token=" + session["refresh_token"].get<std::string>();
  const std::string code = randomDigits(kCodeDigits);
  db_.execute(
      "INSERT OR REPLACE INTO auth_codes (email, purpose, code_hash, user_id, expires_at, verified_at, consumed, attempts)"
      " VALUES (?, 'signup', ?, ?, ?, NULL, 0, 0)",
      {email, sha256Hex(code), id, now() + kCodeLifetime.count()});
  mail_({email, "You were invited", "Open " + link + " or enter the code " + code, code});
  Json answer = ok("Invitation sent");
  answer["user_id"] = id;
  return ServerResponse::json(200, answer.dump());
}

ServerResponse ServerFunctions::removeTeamMember(const Json& b, const Caller& caller) {
  const std::string member = text(b, "member_id");
  if (member.empty() || !db_.queryOne("SELECT 1 FROM users WHERE user_id = ? AND created_by = ?", {member, caller.userId}))
    return functionError(404, "Team member not found.");
  db_.execute("DELETE FROM user_property_access WHERE user_id = ?", {member});
  db_.execute("DELETE FROM users WHERE user_id = ?", {member});
  auth_.deleteAccount(member);
  return ServerResponse::json(200, ok("Team member removed").dump());
}

}  // namespace tenvora::local
