// The account server functions against a stranger with the anonymous key and a victim's address: every attack
// is refused and changes nothing, and the owners' own roads still work end to end.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/AuthService.h"

using namespace tenvora;
using namespace tenvora::test;
using AuthLimits = tenvora::local::AuthService;

// Outside an anonymous namespace: the test classes derived from it have linkage.
class AccountAttacks : public StandIn {
 protected:
  struct Reply {
    int status = 0;
    Json body;
    std::string error() const { return body.is_object() ? body.value("error", "") : ""; }
    std::string token() const { return body.is_object() ? body.value("verification_token", "") : ""; }
  };
  Reply fn(const std::string& name, const Json& body, const std::string& bearer = {}) {
    return rawBody(name, body.dump(), bearer);
  }
  Reply rawBody(const std::string& name, const std::string& body, const std::string& bearer = {}) {
    const HttpResponse r = raw("POST", "/functions/v1/" + name, body, bearer);
    return {r.status, Json::parse(r.body, nullptr, false)};
  }
  std::string code(const std::string& email) { return harness->backend().lastCodeFor(email).value_or(""); }
  std::size_t mails() const { return harness->backend().mail().size(); }
  bool signsIn(const std::string& email, const std::string& password) {
    return runTask(harness->makeClient()->signInWithPassword(email, password)).ok();
  }
  // A member invited by the owner, still without a password; answers the member's id.
  std::string invite(const std::string& email) {
    const Reply r = fn("invite-user", {{"email", email}, {"firstName", "Sara"}, {"lastName", "T"}, {"role", "manager"}},
                       *client->accessToken());
    EXPECT_EQ(r.status, 200) << r.error();
    return r.body.value("user_id", "");
  }
  // The verified code's proof for the address; the code is the newest one mailed to it.
  std::string verify(const std::string& email) {
    const Reply r = fn("verify-email-otp", {{"email", email}, {"code", code(email)}});
    EXPECT_EQ(r.status, 200) << r.error();
    return r.token();
  }
  // Everything an attack could change: the rows, the accounts' passwords and addresses.
  Json snapshot() { return Json{{"users", rows("users")}, {"owner signs in", signsIn(owner.email, owner.password)}}; }
  void nextMinute() { clock->advance(std::chrono::seconds(61)); }
};

TEST_F(AccountAttacks, EveryAttackIsRefusedAndChangesNothing) {
  const std::string memberId = invite("staff@example.com");
  // The attacker's own account, confirmed, with a sign-up proof of their own.
  ASSERT_EQ(fn("signup-with-otp", {{"email", "eve@example.com"}, {"password", "evepass1"}}).status, 200);
  const std::string eveSignupProof = verify("eve@example.com");
  ASSERT_FALSE(eveSignupProof.empty());
  // The invitee verified their code earlier; the attacker asks where the address stands.
  const std::string inviteeProof = verify("staff@example.com");

  struct Attack {
    std::string name;
    std::function<Reply()> run;
    int status;
    std::string error;
  };
  const std::vector<Attack> attacks = {
      {"a first password without proof",
       [&] { return fn("set-password", {{"userId", memberId}, {"password", "taken-over"}}); }, 403,
       "Not allowed to set the password of this account."},
      {"a first password with another address's proof",
       [&] {
         return fn("set-password",
                   {{"userId", memberId}, {"password", "taken-over"}, {"verificationToken", eveSignupProof}});
       },
       403, "Not allowed to set the password of this account."},
      {"the landlord's first password for the member",
       [&] { return fn("set-password", {{"userId", memberId}, {"password", "taken-over"}}, *client->accessToken()); },
       403, "Not allowed to set the password of this account."},
      {"a reset without proof",
       [&] { return fn("reset-password", {{"email", owner.email}, {"newPassword", "taken-over"}}); }, 403,
       "Verify the reset code sent to this email first."},
      {"a reset with another address's proof",
       [&] {
         return fn("reset-password",
                   {{"email", owner.email}, {"newPassword", "taken-over"}, {"verificationToken", eveSignupProof}});
       },
       403, "Verify the reset code sent to this email first."},
      {"a reset of the own address with a sign-up proof",
       [&] {
         return fn("reset-password",
                   {{"email", "eve@example.com"}, {"newPassword", "taken-over"}, {"verificationToken", eveSignupProof}});
       },
       403, "Verify the reset code sent to this email first."},
      {"a status check that would name the invitee",
       [&] {
         Reply r = fn("check-user-status", {{"email", "staff@example.com"}});
         // The status alone: no id, names or phone without the address's proof.
         if (r.body.contains("user")) r.status = 0;
         return r;
       },
       200, ""},
      {"a status check with another address's proof",
       [&] {
         Reply r = fn("check-user-status", {{"email", "staff@example.com"}, {"verificationToken", eveSignupProof}});
         if (r.body.contains("user")) r.status = 0;
         return r;
       },
       200, ""},
      {"the own address written into the users row",
       [&] {
         const HttpResponse r = raw("PATCH", "/rest/v1/users?user_id=eq." + owner.userId,
                                    Json{{"email", "future@example.com"}}.dump(), *client->accessToken());
         return Reply{r.status, Json::parse(r.body, nullptr, false)};
       },
       403, ""},
      {"a number where the address belongs", [&] { return rawBody("forgot-password", R"({"email": 5})"); }, 400,
       "\"email\" must be a text."},
      {"an object where the code belongs",
       [&] { return rawBody("verify-email-otp", R"({"email": "owner@example.com", "code": {"$gt": ""}})"); }, 400,
       "\"code\" must be a text."},
  };
  for (const auto& attack : attacks) {
    SCOPED_TRACE(attack.name);
    const Json before = snapshot();
    const Reply r = attack.run();
    EXPECT_EQ(r.status, attack.status) << r.body.dump();
    if (!attack.error.empty()) {
      EXPECT_EQ(r.error(), attack.error);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(signsIn("staff@example.com", "taken-over"));
    EXPECT_FALSE(signsIn(owner.email, "taken-over"));
  }
  // The checks above tried a wrong password of the invitee's often enough to lock its sign-in for a while.
  clock->advance(AuthLimits::kSignInLock);
  // The invitee's own proof still works after all of that, once.
  EXPECT_EQ(fn("set-password", {{"userId", memberId}, {"password", "staffpass"}, {"verificationToken", inviteeProof}})
                .status,
            200);
  EXPECT_EQ(fn("set-password", {{"userId", memberId}, {"password", "again-pass"}, {"verificationToken", inviteeProof}})
                .status,
            403);
  EXPECT_TRUE(signsIn("staff@example.com", "staffpass"));
}

TEST_F(AccountAttacks, ProofsAreSingleUseBoundAndShortLived) {
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  const std::string proof = verify(owner.email);
  EXPECT_EQ(fn("reset-password", {{"email", owner.email}, {"newPassword", "brandnew1"}, {"verificationToken", proof}})
                .status,
            200);
  // Replayed, by anyone, with any letter case of the address.
  EXPECT_EQ(fn("reset-password", {{"email", " OWNER@example.com "}, {"newPassword", "taken-over"}, {"verificationToken", proof}})
                .status,
            403);
  EXPECT_TRUE(signsIn(owner.email, "brandnew1"));

  nextMinute();
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  const std::string late = verify(owner.email);
  clock->advance(std::chrono::minutes(11));  // past the proof's life
  EXPECT_EQ(fn("reset-password", {{"email", owner.email}, {"newPassword", "taken-over"}, {"verificationToken", late}})
                .status,
            403);
  EXPECT_TRUE(signsIn(owner.email, "brandnew1"));
}

TEST_F(AccountAttacks, TwoFirstPasswordsWithOneProofOneWins) {
  const std::string memberId = invite("staff@example.com");
  const std::string proof = verify("staff@example.com");
  auto first = harness->makeClient(), second = harness->makeClient();
  auto a = first->invokeFunction("set-password", {{"userId", memberId}, {"password", "first-pw"}, {"verificationToken", proof}});
  auto b = second->invokeFunction("set-password", {{"userId", memberId}, {"password", "second-pw"}, {"verificationToken", proof}});
  const auto ra = runTask(std::move(a)), rb = runTask(std::move(b));
  ASSERT_TRUE(ra.ok() && rb.ok());
  EXPECT_EQ((ra.value().status == 200) + (rb.value().status == 200), 1);
  EXPECT_NE(signsIn("staff@example.com", "first-pw"), signsIn("staff@example.com", "second-pw"));
}

TEST_F(AccountAttacks, CodesCannotBeWalked) {
  // Fresh codes, two purposes, letter cases and blanks around the address: one budget for the address and caller.
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  const std::vector<std::string> variants = {owner.email, "OWNER@EXAMPLE.COM", "  owner@example.com ", "Owner@Example.com"};
  const std::size_t mailedBefore = mails();
  int wrong = 0;
  for (int i = 0; i < 10; ++i) {
    const std::string address = variants[static_cast<std::size_t>(i) % variants.size()];
    if (i % 3 == 2) {  // a fresh code now and then: the budget survives it
      nextMinute();
      EXPECT_EQ(fn(i % 2 ? "forgot-password" : "resend-verification-code",
                   {{"email", address}, {"type", "password_reset"}})
                    .status,
                200);
    }
    const std::string right = code(owner.email);
    const std::string guess = right == "000000" ? "000001" : "000000";
    const Reply r = fn("verify-email-otp", {{"email", address}, {"code", guess}});
    wrong += r.status == 400 && r.error() == "Invalid or expired verification code";
  }
  EXPECT_EQ(wrong, 10);
  EXPECT_GT(mails(), mailedBefore);
  // Locked now: the right code is refused too, and nothing was verified.
  const Reply locked = fn("verify-email-otp", {{"email", owner.email}, {"code", code(owner.email)}});
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.error(), "Too many wrong codes for this email. Try again in an hour.");
  EXPECT_FALSE(locked.body.contains("verification_token"));
  // An address without an account answers alike, so the lock tells nothing about who has one.
  for (int i = 0; i < 10; ++i) fn("verify-email-otp", {{"email", "nobody@example.com"}, {"code", "123456"}});
  EXPECT_EQ(fn("verify-email-otp", {{"email", "nobody@example.com"}, {"code", "123456"}}).status, 429);
  // An hour after the first wrong tries the owner's code works again.
  clock->advance(std::chrono::minutes(61));
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  EXPECT_EQ(fn("verify-email-otp", {{"email", owner.email}, {"code", code(owner.email)}}).status, 200);
}

TEST_F(AccountAttacks, NewCodesAreRationedPerAddressAndPurpose) {
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  const std::string first = code(owner.email);
  const std::size_t mailed = mails();
  // Sooner than a minute: the same answer, no new mail, the live code stays.
  for (const char* name : {"forgot-password", "resend-verification-code"})
    EXPECT_EQ(fn(name, {{"email", " Owner@Example.com"}, {"type", "password_reset"}}).status, 200);
  EXPECT_EQ(mails(), mailed);
  int sent = 1;
  for (int i = 0; i < 8; ++i) {
    nextMinute();
    const std::size_t n = mails();
    fn("forgot-password", {{"email", owner.email}});
    sent += mails() > n;
  }
  EXPECT_EQ(sent, 5);  // a handful an hour
  EXPECT_NE(code(owner.email), first);
  EXPECT_EQ(fn("verify-email-otp", {{"email", owner.email}, {"code", first}}).status, 400);  // replaced
}

TEST_F(AccountAttacks, TakenAddressesAnswerTheFunctionsOwnError) {
  // A "users" row that holds an address without its account (made by an administrator).
  harness->backend().adminInsert("users", Json{{"user_id", "orphan"}, {"email", "taken@example.com"}});
  const Json before = snapshot();
  EXPECT_EQ(fn("signup-with-otp", {{"email", "taken@example.com"}, {"password", "secret12"}}).error(),
            "User already registered");
  const Reply invited = fn("invite-user", {{"email", "Taken@example.com"}, {"firstName", "A"}, {"lastName", "B"}},
                           *client->accessToken());
  EXPECT_EQ(invited.status, 400);
  EXPECT_EQ(invited.error(), "A user with this email already exists.");
  const Reply moved = fn("change-email", {{"newEmail", "taken@example.com"}, {"password", owner.password}},
                         *client->accessToken());
  EXPECT_EQ(moved.status, 400);
  EXPECT_EQ(moved.error(), "This email is already in use.");
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(signsIn("taken@example.com", "secret12"));
}

TEST_F(AccountAttacks, ABlockedUserIsRefusedEverythingButReadingAndSigningOut) {
  invite("staff@example.com");
  harness->backend().adminUpdate("users", owner.userId, Json{{"is_blocked", true}});
  const std::string token = *client->accessToken();
  const Json before = snapshot();
  for (const auto& [name, body] : std::vector<std::pair<std::string, Json>>{
           {"invite-user", {{"email", "more@example.com"}, {"firstName", "A"}, {"lastName", "B"}}},
           {"remove-team-member", {{"member_id", rows("users")[1].value("user_id", "")}}},
           {"change-email", {{"newEmail", "moved@example.com"}, {"password", owner.password}}},
           {"check-user-status", {{"email", owner.email}}}}) {
    SCOPED_TRACE(name);
    const Reply r = fn(name, body, token);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.error(), "Your account has been suspended. Please contact support.");
  }
  EXPECT_EQ(raw("PATCH", "/rest/v1/users?user_id=eq." + owner.userId, Json{{"first_name", "N"}}.dump(), token).status,
            403);
  EXPECT_EQ(raw("POST", "/rest/v1/properties", property("p1", owner.userId).dump(), token).status, 403);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(raw("GET", "/rest/v1/users?select=is_blocked&user_id=eq." + owner.userId, {}, token).body,
            R"([{"is_blocked":true}])");
  EXPECT_TRUE(runTask(client->signOut()).ok());
}

TEST_F(AccountAttacks, ARemovedMembersInvitationSessionEnds) {
  const std::string memberId = invite("link@example.com");
  const std::string mail = harness->backend().lastMailBodyFor("link@example.com").value_or("");
  const auto at = mail.find("refresh_token=");
  ASSERT_NE(at, std::string::npos);
  auto invitee = harness->makeClient();
  ASSERT_TRUE(runTask(invitee->setSessionFromRefreshToken(mail.substr(at + 14, mail.find(' ', at) - at - 14))).ok());
  const std::string session = *invitee->accessToken();
  ASSERT_EQ(fn("remove-team-member", {{"member_id", memberId}}, *client->accessToken()).status, 200);
  EXPECT_EQ(fn("set-password", {{"userId", memberId}, {"password", "linkpass"}}, session).status, 401);
  EXPECT_FALSE(signsIn("link@example.com", "linkpass"));
}

TEST_F(AccountAttacks, MalformedAuthBodiesAnswer400) {
  const std::string token = *client->accessToken();
  const std::vector<std::tuple<std::string, std::string, std::string>> requests = {
      {"POST", "/auth/v1/token?grant_type=password", R"({"email": 5, "password": "x"})"},
      {"POST", "/auth/v1/token?grant_type=password", R"({"email": "owner@example.com", "password": ["x"]})"},
      {"POST", "/auth/v1/token?grant_type=refresh_token", R"({"refresh_token": {"a": 1}})"},
      {"PUT", "/auth/v1/user", R"({"password": 123456})"},
      {"PUT", "/auth/v1/user", R"([1, 2])"},
  };
  for (const auto& [method, path, body] : requests) {
    SCOPED_TRACE(path + " " + body);
    const HttpResponse r = raw(method, path, body, token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(Json::parse(r.body, nullptr, false).value("code", 0), 400);
  }
  EXPECT_TRUE(signsIn(owner.email, owner.password));
}

TEST_F(AccountAttacks, TheOwnersRoadsStillWork) {
  // Sign-up with a code, a resend after the countdown, the first sign-in.
  ASSERT_EQ(fn("signup-with-otp", {{"email", "new@example.com"}, {"password", "secret12"}, {"firstName", "Sara"}})
                .status,
            200);
  const std::string signupCode = code("new@example.com");
  nextMinute();
  EXPECT_EQ(fn("resend-verification-code", {{"email", "new@example.com"}}).status, 200);
  EXPECT_NE(code("new@example.com"), signupCode);
  const std::string proof = verify("new@example.com");
  EXPECT_EQ(fn("check-user-status", {{"email", "new@example.com"}, {"verificationToken", proof}}).body["status"],
            "LANDLORD_ACCOUNT");
  EXPECT_TRUE(signsIn("new@example.com", "secret12"));

  // An invitee by code: the status names them to the holder of the proof, who sets the first password.
  const std::string memberId = invite("staff@example.com");
  nextMinute();
  // Without a proof, an invitee without a password is told to verify the address, and a code goes to it.
  const std::size_t mailedBefore = mails();
  EXPECT_EQ(fn("check-user-status", {{"email", "staff@example.com"}}).body["status"], "NEEDS_EMAIL_VERIFICATION");
  EXPECT_EQ(mails(), mailedBefore + 1);
  const std::string staffProof = verify("staff@example.com");
  const Reply status = fn("check-user-status", {{"email", "staff@example.com"}, {"verificationToken", staffProof}});
  EXPECT_EQ(status.body["status"], "INVITED_NEEDS_PASSWORD");
  EXPECT_EQ(status.body["user"]["user_id"], memberId);
  EXPECT_EQ(fn("set-password", {{"userId", memberId}, {"password", "staffpass"}, {"verificationToken", staffProof}})
                .status,
            200);
  EXPECT_TRUE(signsIn("staff@example.com", "staffpass"));

  // An invitee by link: the invitation's own session.
  const std::string linkId = invite("link@example.com");
  const std::string mail = harness->backend().lastMailBodyFor("link@example.com").value_or("");
  const auto at = mail.find("refresh_token=");
  auto invitee = harness->makeClient();
  ASSERT_TRUE(runTask(invitee->setSessionFromRefreshToken(mail.substr(at + 14, mail.find(' ', at) - at - 14))).ok());
  EXPECT_EQ(fn("set-password", {{"userId", linkId}, {"password", "linkpass"}}, *invitee->accessToken()).status, 200);

  // A forgotten password.
  ASSERT_EQ(fn("forgot-password", {{"email", owner.email}}).status, 200);
  const std::string resetProof = verify(owner.email);
  EXPECT_EQ(
      fn("reset-password", {{"email", owner.email}, {"newPassword", "another1"}, {"verificationToken", resetProof}})
          .status,
      200);
  EXPECT_TRUE(signsIn(owner.email, "another1"));

  // An e-mail change, which only the functions make.
  client = signIn({owner.userId, owner.email, "another1"});
  ASSERT_EQ(fn("change-email", {{"newEmail", "moved@example.com"}, {"password", "another1"}}, *client->accessToken())
                .status,
            200);
  const Reply changed = fn("verify-email-change-otp", {{"email", "moved@example.com"}, {"code", code("moved@example.com")}},
                           *client->accessToken());
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body["user"]["email"], "moved@example.com");
  EXPECT_TRUE(signsIn("moved@example.com", "another1"));
}

TEST_F(AccountAttacks, APendingSignUpBelongsToWhoeverVerifiesIt) {
  // Sign-ups of one address in turn, then the code's holder verifies, with or without the fields of theirs.
  struct SignUp {
    std::string address, password, firstName;
  };
  struct Road {
    std::string name;
    std::vector<SignUp> signUps;
    Json sentWithCode;
    std::string holds;  // the password that signs in afterwards; empty: none does
    std::string firstName;
  };
  const SignUp own{"case@example.com", "ownerpw1", "Sara"};
  const SignUp stranger{" CASE@Example.com", "strange1", "Eve"};
  const Json fields = {{"password", "ownerpw1"}, {"firstName", "Sara"}, {"lastName", "T"}, {"phone", "+2519"},
                       {"countryCode", "ET"}};
  const std::vector<Road> roads = {
      {"the owner's fields after a stranger's sign-up", {own, stranger}, fields, "ownerpw1", "Sara"},
      {"the owner's fields after a stranger signed up first", {stranger, own}, fields, "ownerpw1", "Sara"},
      {"the owner's fields after repeated sign-ups", {own, stranger, stranger, stranger}, fields, "ownerpw1", "Sara"},
      {"no fields, nobody raced", {own}, Json::object(), "ownerpw1", "Sara"},
      {"no fields, the same password twice", {own, own}, Json::object(), "ownerpw1", "Sara"},
      {"no fields after a stranger's sign-up", {own, stranger}, Json::object(), "", "Sara"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    harness->backend().reset();
    for (const auto& s : road.signUps) {
      const Reply r = fn("signup-with-otp", {{"email", s.address}, {"password", s.password}, {"firstName", s.firstName}});
      ASSERT_EQ(r.status, 200) << r.error();
      // Each caller hears its own fields back, never what the pending account holds.
      EXPECT_EQ(r.body["user"]["first_name"], s.firstName);
      clock->advance(std::chrono::seconds(1));
    }
    Json body = road.sentWithCode;
    body["email"] = "case@example.com";
    // The code went to the address as the first sign-up typed it.
    body["code"] = code(road.signUps.front().address == own.address ? "case@example.com" : "CASE@Example.com");
    const Reply verified = fn("verify-email-otp", body);
    ASSERT_EQ(verified.status, 200) << verified.error();
    EXPECT_EQ(verified.body["user"]["first_name"], road.firstName);
    EXPECT_EQ(rows("users")[0].value("first_name", ""), road.firstName);
    EXPECT_FALSE(signsIn("case@example.com", "strange1"));
    EXPECT_EQ(signsIn("case@example.com", "ownerpw1"), !road.holds.empty());
  }
  // Where no password held, the owner of the address sets one through a reset.
  ASSERT_EQ(fn("forgot-password", {{"email", "case@example.com"}}).status, 200);
  const std::string proof = verify("case@example.com");
  EXPECT_EQ(
      fn("reset-password", {{"email", "case@example.com"}, {"newPassword", "ownerpw2"}, {"verificationToken", proof}})
          .status,
      200);
  EXPECT_TRUE(signsIn("case@example.com", "ownerpw2"));
}

TEST_F(AccountAttacks, APasswordSentWithTheCodeIsCheckedFirst) {
  ASSERT_EQ(fn("signup-with-otp", {{"email", "new@example.com"}, {"password", "secret12"}}).status, 200);
  const std::string sentCode = code("new@example.com");
  const Reply tooShort = fn("verify-email-otp", {{"email", "new@example.com"}, {"code", sentCode}, {"password", "abc"}});
  EXPECT_EQ(tooShort.status, 400);
  EXPECT_EQ(tooShort.error(), "Password should be at least 6 characters.");
  // The code was not spent; an invitee's first password is not set this way.
  EXPECT_EQ(fn("verify-email-otp", {{"email", "new@example.com"}, {"code", sentCode}, {"password", "chosen12"}}).status,
            200);
  EXPECT_TRUE(signsIn("new@example.com", "chosen12"));
  const std::string memberId = invite("staff@example.com");
  EXPECT_EQ(fn("verify-email-otp", {{"email", "staff@example.com"}, {"code", code("staff@example.com")},
                                    {"password", "taken-over"}})
                .status,
            200);
  EXPECT_FALSE(signsIn("staff@example.com", "taken-over"));
  ASSERT_FALSE(memberId.empty());
}

TEST_F(AccountAttacks, PasswordGuessingIsBoundedPerAddressAndCaller) {
  const auto signInReply = [&](const std::string& email, const std::string& password) {
    const HttpResponse r = raw("POST", "/auth/v1/token?grant_type=password",
                               Json{{"email", email}, {"password", password}}.dump());
    return std::make_pair(r.status, r.body);
  };
  const auto refusal = signInReply(owner.email, "wrong-pw");
  ASSERT_EQ(refusal.first, 400);
  // Ten failures within the window from one caller, in variants of the address, lock that caller out of it.
  const std::vector<std::string> variants = {"OWNER@EXAMPLE.COM", "  owner@example.com ", owner.email};
  for (int i = 1; i < AuthLimits::kFailedSignInsPerWindow; ++i) {
    clock->advance(std::chrono::seconds(30));
    EXPECT_EQ(signInReply(variants[static_cast<std::size_t>(i) % variants.size()], "guess" + std::to_string(i)),
              refusal);
  }
  const Json before = rows("users");
  // Locked: the right password answers the usual refusal, also to sign-ins sent side by side.
  EXPECT_EQ(signInReply(owner.email, owner.password), refusal);
  std::vector<QCoro::Task<BackendResult<AuthSession>>> parallel;
  std::vector<std::shared_ptr<BackendClient>> callers;
  for (int i = 0; i < 4; ++i) {
    callers.push_back(harness->makeClient());
    parallel.push_back(callers.back()->signInWithPassword(owner.email, owner.password));
  }
  for (auto& task : parallel) EXPECT_FALSE(runTask(std::move(task)).ok());
  EXPECT_EQ(rows("users"), before);
  // The session the owner already holds is not touched.
  EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, *client->accessToken()).status, 200);
  // Another address is not locked; a missing one locks alike, so the lock tells nothing about who has an account.
  const auto other = harness->landlord("other@example.com");
  EXPECT_TRUE(signsIn(other.email, other.password));
  for (int i = 0; i < AuthLimits::kFailedSignInsPerWindow; ++i) (void)signInReply("nobody@example.com", "guess");
  EXPECT_EQ(signInReply("nobody@example.com", "guess").second, refusal.second);
  // The lock ends; the count then starts afresh and a success clears it.
  clock->advance(AuthLimits::kSignInLock);
  EXPECT_TRUE(signsIn(owner.email, owner.password));
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i < AuthLimits::kFailedSignInsPerWindow; ++i) (void)signInReply(owner.email, "guess");
    EXPECT_TRUE(signsIn(owner.email, owner.password));
  }
  // Failures older than the window do not count.
  for (int i = 1; i < AuthLimits::kFailedSignInsPerWindow; ++i) (void)signInReply(owner.email, "guess");
  clock->advance(AuthLimits::kFailedSignInWindow);
  (void)signInReply(owner.email, "guess");
  EXPECT_TRUE(signsIn(owner.email, owner.password));
}

TEST_F(AccountAttacks, AWrongPasswordTakesAsLongWithoutAnAccount) {
  const std::string memberId = invite("staff@example.com");  // an account without a password
  const auto median = [&](const std::string& email) {
    std::vector<qint64> times;
    for (int i = 0; i < 3; ++i) {
      QElapsedTimer t;
      t.start();
      EXPECT_EQ(raw("POST", "/auth/v1/token?grant_type=password",
                    Json{{"email", email}, {"password", "guess-" + std::to_string(i)}}.dump())
                    .status,
                400);
      times.push_back(t.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return static_cast<double>(times[1]);
  };
  const double real = median(owner.email);
  // Without the dummy hash the other two answered in about a hundredth of the time.
  EXPECT_GT(median("nobody@example.com") / real, 0.3);
  EXPECT_GT(median("staff@example.com") / real, 0.3);
  ASSERT_FALSE(memberId.empty());
}

TEST_F(AccountAttacks, APasswordChangeEndsTheAccountsOtherSessions) {
  auto other = signIn(owner);
  auto changer = signIn(owner);
  const std::string otherToken = *other->accessToken();
  const HttpResponse changed =
      raw("PUT", "/auth/v1/user", Json{{"password", "changed-pw"}}.dump(), *changer->accessToken());
  ASSERT_EQ(changed.status, 200);
  // Whoever held the old password and a session of it keeps neither.
  EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, otherToken).status, 401);
  EXPECT_FALSE(runTask(other->refreshSession()).ok());
  EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, *client->accessToken()).status, 401);
  // The session that changed it stays, and the new password signs in.
  EXPECT_EQ(raw("GET", "/rest/v1/users?select=user_id", {}, *changer->accessToken()).status, 200);
  EXPECT_TRUE(runTask(changer->refreshSession()).ok());
  EXPECT_TRUE(signsIn(owner.email, "changed-pw"));
  EXPECT_FALSE(signsIn(owner.email, owner.password));
}
