#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/Common.h"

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

  static void createTables(sqlite::Database& db);
  ServerResponse handle(const ServerRequest& request, const Caller& caller, const std::string& name);

 private:
  ServerResponse signup(const Json& b);
  ServerResponse verifyEmailOtp(const Json& b);
  ServerResponse resend(const Json& b);
  ServerResponse checkUserStatus(const Json& b);
  ServerResponse setPassword(const Json& b, const Caller& caller);
  ServerResponse forgotPassword(const Json& b);
  ServerResponse resetPassword(const Json& b);
  ServerResponse changeEmail(const Json& b, const Caller& caller);
  ServerResponse verifyEmailChange(const Json& b, const Caller& caller);
  ServerResponse inviteUser(const Json& b, const Caller& caller);
  ServerResponse removeTeamMember(const Json& b, const Caller& caller);

  // A fresh code for (email, purpose), mailed; replaces an older one.
  void sendCode(const std::string& email, const std::string& purpose, const std::string& subject,
                const std::string& userId = {});
  // Whether code matches the live code of (email, purpose); marks it verified.
  bool verifyCode(const std::string& email, const std::string& purpose, const std::string& code,
                  const std::string& userId = {});
  // A verified, unused code of (email, purpose) no older than the window; consumed when take is set.
  bool verifiedWithin(const std::string& email, const std::string& purpose, std::chrono::seconds window, bool take);
  Json usersRow(const std::string& userId) const;
  std::int64_t now() const;

  sqlite::Database& db_;
  AuthService& auth_;
  std::shared_ptr<Clock> clock_;
  MailSink mail_;
  ChangeSink onCommit_;
  std::function<std::string()> inviteLinkBase_;
};

}  // namespace tenvora::local
