// Credentials over time: an invitation ends when it is used or its time is up, a password or address change
// needs a recent proof of the person, pending sign-ups end, and guesses leave nothing that lasts.
#include <functional>

#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/ServerFunctions.h"

using namespace tenvora;
using namespace tenvora::test;
using namespace std::chrono_literals;
using AuthLimits = tenvora::local::AuthService;

class AccountLifetimes : public StandIn {
 protected:
  HttpResponse fn(const std::string& name, const Json& body, const std::string& bearer = {}) {
    return raw("POST", "/functions/v1/" + name, body.dump(), bearer);
  }
  Json json(const HttpResponse& r) { return Json::parse(r.body, nullptr, false); }
  std::string code(const std::string& email) { return harness->backend().lastCodeFor(email).value_or(""); }
  bool signsIn(const std::string& email, const std::string& password) {
    return runTask(harness->makeClient()->signInWithPassword(email, password)).ok();
  }
  struct Invitation {
    std::string userId, accessToken, refreshToken;
  };
  Invitation invite(const std::string& email) {
    const HttpResponse r = fn("invite-user", {{"email", email}, {"firstName", "Sara"}, {"lastName", "T"}, {"role", "manager"}},
                              *client->accessToken());
    EXPECT_EQ(r.status, 200) << r.body;
    const std::string mail = harness->backend().lastMailBodyFor(email).value_or("");
    const auto param = [&](const std::string& name) {
      const auto at = mail.find(name + "=");
      if (at == std::string::npos) return std::string();
      const auto start = at + name.size() + 1;
      return mail.substr(start, mail.find_first_of("& ", start) - start);
    };
    return {json(r).value("user_id", ""), param("access_token"), param("refresh_token")};
  }
  // The invitee's road by address and code: the proof of the code mailed on the status check.
  std::string codeProof(const std::string& email) {
    clock->advance(61s);  // past the pause after the invitation's own code
    EXPECT_EQ(json(fn("check-user-status", {{"email", email}})).value("status", ""), "NEEDS_EMAIL_VERIFICATION");
    return json(fn("verify-email-otp", {{"email", email}, {"code", code(email)}})).value("verification_token", "");
  }
};

TEST_F(AccountLifetimes, AnInvitationLinkEndsWhenTheFirstPasswordIsSetOnEitherRoad) {
  struct Road {
    std::string name;
    bool byLink;
  };
  for (const Road& road : {Road{"by address and code", false}, Road{"by the link", true}}) {
    SCOPED_TRACE(road.name);
    const std::string email = road.byLink ? "link@example.com" : "code@example.com";
    const Invitation invitation = invite(email);
    auto linkHolder = harness->makeClient();
    if (road.byLink) {
      ASSERT_TRUE(runTask(linkHolder->setSessionFromRefreshToken(invitation.refreshToken)).ok());
      EXPECT_EQ(fn("set-password", {{"userId", invitation.userId}, {"password", "member-pw1"}},
                   *linkHolder->accessToken())
                    .status,
                200);
    } else {
      EXPECT_EQ(fn("set-password", {{"userId", invitation.userId},
                                    {"password", "member-pw1"},
                                    {"verificationToken", codeProof(email)}})
                    .status,
                200);
    }
    // Whoever reads the e-mail later gets nothing from its link: no session, no password change.
    auto reader = harness->makeClient();
    EXPECT_FALSE(runTask(reader->setSessionFromRefreshToken(invitation.refreshToken)).ok());
    EXPECT_EQ(raw("PUT", "/auth/v1/user", Json{{"password", "taken-over"}}.dump(), invitation.accessToken).status, 403);
    EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, invitation.accessToken).status, 401);
    if (road.byLink) {
      EXPECT_FALSE(runTask(linkHolder->refreshSession()).ok());
    }
    EXPECT_FALSE(signsIn(email, "taken-over"));
    EXPECT_TRUE(signsIn(email, "member-pw1"));
  }
}

TEST_F(AccountLifetimes, AnInvitationLinkEndsAfterItsTimeAndTheCodeRoadRemains) {
  struct Row {
    std::chrono::hours after;
    bool linkWorks;
  };
  for (const Row& row : {Row{23h, true}, Row{25h, false}}) {
    SCOPED_TRACE(row.after.count());
    const std::string email = "member" + std::to_string(row.after.count()) + "@example.com";
    const Invitation invitation = invite(email);
    clock->advance(row.after);
    client = signIn(owner);  // the landlord's own session is not the invitation's
    EXPECT_EQ(runTask(harness->makeClient()->setSessionFromRefreshToken(invitation.refreshToken)).ok(), row.linkWorks);
  }
  // The late invitee takes the code road.
  const std::string late = "member25@example.com";
  ASSERT_EQ(json(fn("check-user-status", {{"email", late}})).value("status", ""), "NEEDS_EMAIL_VERIFICATION");
  const std::string proof = json(fn("verify-email-otp", {{"email", late}, {"code", code(late)}})).value("verification_token", "");
  const Json status = json(fn("check-user-status", {{"email", late}, {"verificationToken", proof}}));
  ASSERT_EQ(status.value("status", ""), "INVITED_NEEDS_PASSWORD");
  EXPECT_EQ(fn("set-password", {{"userId", status["user"].value("user_id", "")}, {"password", "late-pw1"}, {"verificationToken", proof}})
                .status,
            200);
  EXPECT_TRUE(signsIn(late, "late-pw1"));
}

TEST_F(AccountLifetimes, APasswordOrAddressChangeNeedsARecentProof) {
  struct Row {
    std::string name;
    std::function<std::string()> session;  // answers the bearer to change with
    Json change;
    int status;
  };
  const auto signedIn = [&] { return *signIn(owner)->accessToken(); };
  const auto aged = [&](std::chrono::seconds age) {
    return [&, age] {
      auto c = signIn(owner);
      clock->advance(age);
      return *c->accessToken();
    };
  };
  const std::vector<Row> rows = {
      {"a fresh sign-in", signedIn, {{"password", "changed-1"}}, 200},
      {"a sign-in 9 minutes old", aged(9min), {{"password", "changed-1"}}, 200},
      {"a sign-in 11 minutes old", aged(11min), {{"password", "changed-1"}}, 401},
      {"an address change 11 minutes on", aged(11min), {{"email", "moved@example.com"}}, 401},
      {"a session refreshed 11 minutes on",
       [&] {
         auto c = signIn(owner);
         clock->advance(11min);
         EXPECT_TRUE(runTask(c->refreshSession()).ok());
         return *c->accessToken();
       },
       {{"password", "changed-1"}},
       401},
      {"an old session that just sent the current password to change-email",
       [&] {
         auto c = signIn(owner);
         clock->advance(11min);
         EXPECT_EQ(fn("change-email", {{"newEmail", "moved@example.com"}, {"password", owner.password}}, *c->accessToken())
                       .status,
                   200);
         return *c->accessToken();
       },
       {{"password", "changed-1"}},
       200},
      {"an invitation link's session", [&] { return invite("staff@example.com").accessToken; },
       {{"password", "changed-1"}}, 401},
      {"names only, from an old session", aged(11min), {{"data", {{"first_name", "N"}}}}, 200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    harness->reset();
    owner = harness->landlord("owner@example.com");
    client = signIn(owner);
    const std::string bearer = row.session();
    const HttpResponse r = raw("PUT", "/auth/v1/user", row.change.dump(), bearer);
    EXPECT_EQ(r.status, row.status) << r.body;
    if (row.status == 401) {
      EXPECT_NE(json(r).value("msg", "").find("Sign in again"), std::string::npos) << r.body;
      // Refused: the password and the sessions are as they were.
      EXPECT_TRUE(signsIn(owner.email, owner.password));
      EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, bearer).status, 200);
    }
  }
}

TEST_F(AccountLifetimes, PendingSignUpsEndAndGuessesLeaveNothingThatLasts) {
  const int before = harness->backend().accountStateRows();
  // A stranger's sign-up of an address they do not own keeps it from being invited, for a day.
  ASSERT_EQ(fn("signup-with-otp", {{"email", "held@example.com"}, {"password", "strange1"}}).status, 200);
  EXPECT_EQ(fn("invite-user", {{"email", "held@example.com"}, {"firstName", "A"}, {"lastName", "B"}}, *client->accessToken())
                .status,
            400);
  // Wrong codes and sign-ins for made-up addresses.
  for (int i = 0; i < 30; ++i) {
    const std::string madeUp = "nobody" + std::to_string(i) + "@example.com";
    fn("verify-email-otp", {{"email", madeUp}, {"code", "123456"}});
    raw("POST", "/auth/v1/token?grant_type=password", Json{{"email", madeUp}, {"password", "guess"}}.dump());
  }
  EXPECT_GT(harness->backend().accountStateRows(), before + 60);

  clock->advance(local::ServerFunctions::kPendingSignUpLifetime + 1min);
  client = signIn(owner);
  // The address is free: the owner of it is invited, and the stranger's password signs in nowhere.
  EXPECT_EQ(fn("invite-user", {{"email", "held@example.com"}, {"firstName", "A"}, {"lastName", "B"}}, *client->accessToken())
                .status,
            200);
  // Everything the guesses and the ended sign-up left is gone; what remains is the invitation's own code.
  EXPECT_LE(harness->backend().accountStateRows(), before + 2);
  EXPECT_FALSE(signsIn("held@example.com", "strange1"));
}
