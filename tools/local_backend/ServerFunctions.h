#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/AccountCodes.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/Common.h"
#include "tools/local_backend/GuessPacer.h"

namespace tenvora::local {

// A message the real service would e-mail; the stand-in writes it to its log.
struct MailMessage {
  std::string to;
  std::string subject;
  std::string body;
  std::string code;  // the code it carries, if any
};

// The account server functions with the answers the application expects.
class ServerFunctions {
 public:
  using MailSink = std::function<void(const MailMessage&)>;
  using ChangeSink = std::function<void(std::vector<ChangeRecord>)>;
  ServerFunctions(sqlite::Database& db, AuthService& auth, std::shared_ptr<Clock> clock, MailSink mail,
                  ChangeSink onCommit, std::function<std::string()> inviteLinkBase);

  // A sign-up whose code was not verified within this ends: its address is free again.
  static constexpr std::chrono::seconds kPendingSignUpLifetime{24 * 3600};

  static void createTables(sqlite::Database& db);
  // A code guess slowed by the ceiling across callers is answered later.
  ServerResponse handle(const ServerRequest& request, const Caller& caller, const std::string& name);
  // Drops ended sign-ups, spent and expired codes and proofs, and counts no rule looks at any more.
  void prune();

 private:
  // The function itself, in one transaction, once its body passed the shape checks.
  ServerResponse run(const Json& b, const Caller& caller, const std::string& name, const std::string& from);
  // Ends the pending sign-ups older than their lifetime: every one, or the one of that address.
  void dropEndedSignUps(const std::string& email = {});
  ServerResponse signup(const Json& b);
  ServerResponse verifyEmailOtp(const Json& b, const std::string& from);
  // Confirms the account of a matched sign-up code, with the password and names sent with it.
  void confirmSignup(const std::string& userId, const Json& b);
  ServerResponse resend(const Json& b);
  ServerResponse checkUserStatus(const Json& b);
  ServerResponse setPassword(const Json& b, const Caller& caller);
  ServerResponse forgotPassword(const Json& b);
  ServerResponse resetPassword(const Json& b);
  ServerResponse changeEmail(const Json& b, const Caller& caller);
  ServerResponse verifyEmailChange(const Json& b, const Caller& caller, const std::string& from);
  ServerResponse inviteUser(const Json& b, const Caller& caller);
  ServerResponse removeTeamMember(const Json& b, const Caller& caller);

  // Mails a fresh code of (email, purpose) when the address may have one now (AccountCodes::issue).
  void mailCode(const std::string& email, const std::string& purpose, const std::string& subject,
                const std::string& userId);
  // Whether an account or a "users" row other than that user's holds the address.
  bool addressTaken(const std::string& email, const std::string& exceptUser = {}) const;
  Json usersRow(const std::string& userId) const;

  sqlite::Database& db_;
  AuthService& auth_;
  AccountCodes codes_;
  GuessPacer codePacer_;
  std::shared_ptr<Clock> clock_;
  MailSink mail_;
  ChangeSink onCommit_;
  std::function<std::string()> inviteLinkBase_;
};

}  // namespace tenvora::local
