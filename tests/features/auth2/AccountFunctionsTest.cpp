/*
 * Checks the account repository call by call, without the bloc: the JSON body that goes out, how
 * the reply is read, and the text a failure carries. runTask runs each call to its end, either
 * against the local backend or against an answer scripted with failNext for that function's path.
 * Bodies come from the recording HTTP client and local effects from the secure store. Steps inside
 * a test build on each other: a code has to be requested before codeFor can read it, and a reset
 * needs a verified code before it.
 */
#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

namespace keys = session_keys;
using Action = local::FaultRule::Action;

// Folds a result into one text, "ok" or the failure's message, so a single comparison covers both
// whether a call failed and why.
std::string messageOf(const VoidResult& r) { return r.ok() ? "ok" : r.failure().message; }
// The same for results that carry a value; the value itself is dropped.
template <class T>
std::string messageOf(const Result<T>& r) { return r.ok() ? "ok" : r.failure().message; }

class AccountFunctions : public ::testing::Test {
 protected:
  // No bloc is made in these tests, so the record of states is not created and waitFor and
  // takeStates cannot be used here.
  AccountStandIn s;
  AccountRepository& repo() { return *s.accounts; }
};

TEST_F(AccountFunctions, SignUpSendsItsBodyStoresTheUserAndTheCodeChecksIt) {
  const auto r = runTask(repo().signUp("Abebe", "Kebede", "+251911000000", "abebe@example.com", "secret1", "ET"));
  ASSERT_TRUE(r.ok()) << r.failure().message;
  // An ok result can still hold no user, so this is checked before the value is dereferenced
  // below.
  ASSERT_TRUE(r.value());
  EXPECT_EQ(s.http->lastFunctionBody("signup-with-otp").dump(),
            R"({"email":"abebe@example.com","password":"secret1","firstName":"Abebe","lastName":"Kebede",)"
            R"("phone":"+251911000000","countryCode":"ET"})");
  const UserModel user = *r.value();
  EXPECT_FALSE(user.userId.empty());
  EXPECT_EQ(user.countryCode, "ET");
  EXPECT_EQ(user.role, std::nullopt);
  // The user is stored as text under userData; parsing it back and comparing ids shows that the
  // stored entry is this user.
  EXPECT_EQ(UserModel::parse(*s.stored(keys::userData)).value().userId, user.userId);

  // A wrong code is the backend's error; the right one yields the user.
  const auto wrong = runTask(repo().verifyEmailOtp("abebe@example.com", "000000x"));
  EXPECT_EQ(messageOf(wrong), "Exception: Invalid or expired verification code");
  // The wrong try just before must not use up the details kept from the sign-up: the body checked
  // next still has the password and names.
  const auto verified = runTask(repo().verifyEmailOtp("abebe@example.com", s.codeFor("abebe@example.com")));
  ASSERT_TRUE(verified.ok()) << verified.failure().message;
  // The code goes with the sign-up's own password and names, which then hold whoever signed up again.
  EXPECT_EQ(s.http->lastFunctionBody("verify-email-otp").dump(),
            Json({{"email", "abebe@example.com"}, {"code", s.codeFor("abebe@example.com")}, {"password", "secret1"},
                  {"firstName", "Abebe"}, {"lastName", "Kebede"}, {"phone", "+251911000000"}, {"countryCode", "ET"}})
                .dump());
  EXPECT_EQ(verified.value()->userId, user.userId);
  EXPECT_EQ(verified.value()->phone, "+251911000000");

  // Someone who signed up without an invitation counts as a landlord in the status check.
  const auto status = runTask(repo().checkUserStatus("abebe@example.com"));
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value().status, "LANDLORD_ACCOUNT");
  EXPECT_FALSE(status.value().user);  // only a member about to set a password is described
}

TEST_F(AccountFunctions, SignUpAcceptsCreatedAndFillsMissingFieldsFromTheRequest) {
  // The scripted answer has nothing but an id. The id must come from the reply, and the names and
  // address from the arguments of the call, both in the returned user and without a failure for
  // the missing fields.
  s.harness.failNext("/functions/v1/signup-with-otp", Action::respond, 1, 201, R"({"user":{"id":"u-201"}})");
  const auto r = runTask(repo().signUp("Abebe", "Kebede", "0911", "a@example.com", "secret1", "ET"));
  ASSERT_TRUE(r.ok()) << r.failure().message;
  EXPECT_EQ(r.value()->userId, "u-201");
  EXPECT_EQ(r.value()->firstName, "Abebe");
  EXPECT_EQ(r.value()->email, "a@example.com");
  EXPECT_EQ(UserModel::parse(*s.stored(keys::userData)).value().userId, "u-201");

  // A 200 alone is not enough for a sign-up: without a user in the reply there is no id to build
  // one from, so the call has to fail.
  s.harness.failNext("/functions/v1/signup-with-otp", Action::respond, 1, 200, R"({"success":true})");
  EXPECT_EQ(messageOf(runTask(repo().signUp("A", "B", "", "b@example.com", "secret1", "ET"))),
            "Exception: Failed to create user model from signup response");
}

// Every function: an error answer is an error, with the body's "error" text or the fallback text.
TEST_F(AccountFunctions, ErrorAnswersAreNeverSuccess) {
  // One row for each server function. `run` makes a new task at every call because a task can be
  // run once, while the loop below needs four of them: for a 500, a 403, a 202 and a dropped
  // connection.
  struct Case {
    const char* function;
    std::function<QCoro::Task<std::string>()> run;
    // Expected after "Exception: " when the answer has no error text. The sign-up row includes its
    // own prefix here already.
    const char* fallback;
  };
  // Turns tasks with different result types into tasks of text, so that they fit into one table.
  // The task is taken by value and so lives in the coroutine's own frame until it is finished; the
  // lambda captures nothing that could go away meanwhile.
  auto text = [](auto task) -> QCoro::Task<std::string> { co_return messageOf(co_await std::move(task)); };
  AccountRepository& r = repo();
  const std::vector<Case> cases = {
      {"signup-with-otp", [&] { return text(r.signUp("A", "B", "", "a@example.com", "secret1", "ET")); },
       "Signup Edge Function error: Failed to sign up via server function."},
      {"verify-email-otp", [&] { return text(r.verifyEmailOtp("a@example.com", "1")); }, "Verification failed"},
      {"resend-verification-code", [&] { return text(r.resendVerificationCode("a@example.com", std::nullopt)); },
       "Failed to resend verification code"},
      {"check-user-status", [&] { return text(r.checkUserStatus("a@example.com")); }, "Failed to check user status."},
      {"set-password", [&] { return text(r.setPassword("u", "secret1")); }, "Failed to set password."},
      {"forgot-password", [&] { return text(r.forgotPassword("a@example.com")); }, "Failed to send reset code"},
      {"reset-password", [&] { return text(r.resetPassword("a@example.com", "secret2")); }, "Failed to reset password"},
      {"change-email", [&] { return text(r.changeEmail("b@example.com", "pw")); }, "Failed to change email."},
      {"verify-email-change-otp", [&] { return text(r.verifyEmailChangeOtp("b@example.com", "1")); },
       "OTP verification failed."},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("/functions/v1/") + c.function;
    // An empty body has no "error" text, which leads to the fallback.
    s.harness.failNext(path, Action::respond, 1, 500, "");
    EXPECT_EQ(runTask(c.run()), std::string("Exception: ") + c.fallback) << c.function;
    s.harness.failNext(path, Action::respond, 1, 403, R"({"error":"Refused by policy"})");
    // The sign-up puts its prefix before the backend's own text too. For "Refused by policy" it
    // gives "Exception: Signup Edge Function error: Refused by policy", the other functions
    // "Exception: Refused by policy".
    const std::string prefix = std::string(c.function) == "signup-with-otp" ? "Signup Edge Function error: " : "";
    EXPECT_EQ(runTask(c.run()), "Exception: " + prefix + "Refused by policy") << c.function;
    // Only 200 (and 201 for sign-up) counts as success.
    s.harness.failNext(path, Action::respond, 1, 202, R"({"success":true})");
    if (std::string(c.function) != "signup-with-otp") {
      EXPECT_EQ(runTask(c.run()), std::string("Exception: ") + c.fallback) << c.function;
    } else {
      // For the sign-up this pins down that a 202 is refused, not the wording of the refusal.
      EXPECT_NE(runTask(c.run()), "ok");
    }
    s.harness.failNext(path, Action::drop, -1);
    // A lost connection is told apart from a refusal: its text has no "Exception: " in front, and
    // the sign-up has a wording of its own.
    const std::string offline = std::string(c.function) == "signup-with-otp"
                                    ? "No internet connection. Sign up requires an internet connection."
                                    : "No internet connection. Please try again.";
    EXPECT_EQ(runTask(c.run()), offline) << c.function;
    // Takes the dropped connection away again, so that it cannot reach past this row of the table.
    s.harness.backend().clearFaults();
  }
  EXPECT_FALSE(s.stored(keys::userData));  // nothing local changes on failure
}

TEST_F(AccountFunctions, RepliesOfTheWrongShapeFail) {
  // "verified" is the text "true" here, not the JSON value true, and must not count as verified
  // although the status is 200.
  s.harness.failNext("/functions/v1/verify-email-otp", Action::respond, 1, 200,
                     R"({"verified":"true","user":{"id":"u","email":"a@example.com"}})");
  EXPECT_EQ(messageOf(runTask(repo().verifyEmailOtp("a@example.com", "1"))), "Exception: Verification failed");
  s.harness.failNext("/functions/v1/verify-email-otp", Action::respond, 1, 200,
                     R"({"verified":true,"user":{"id":"u","email":"a@example.com"}})");
  // A reply without a phone is still accepted; the phone becomes an empty text.
  const auto noPhone = runTask(repo().verifyEmailOtp("a@example.com", "1"));
  ASSERT_TRUE(noPhone.ok());
  EXPECT_EQ(noPhone.value()->phone, "");

  // A status reply without "status" is a failure even with 200, as there is nothing to decide the
  // next step by.
  s.harness.failNext("/functions/v1/check-user-status", Action::respond, 1, 200, R"({"message":"x"})");
  EXPECT_FALSE(runTask(repo().checkUserStatus("a@example.com")).ok());
  // "status" alone is enough: the missing user and message stay empty and are not errors.
  s.harness.failNext("/functions/v1/check-user-status", Action::respond, 1, 200, R"({"status":"NO_ACCOUNT"})");
  const auto noUser = runTask(repo().checkUserStatus("a@example.com"));
  ASSERT_TRUE(noUser.ok());
  EXPECT_EQ(noUser.value().user, std::nullopt);
  EXPECT_EQ(noUser.value().message, std::nullopt);

  // The opposite case of a thin reply: an empty object counts as success, and the message shown to
  // the user is filled in.
  s.harness.failNext("/functions/v1/change-email", Action::respond, 1, 200, "{}");
  EXPECT_EQ(runTask(repo().changeEmail("b@example.com", "pw")).value(), "Verification code sent to new email.");
  // "success" without a user has to fail, because the call's result is the changed user and there
  // is none to hand on.
  s.harness.failNext("/functions/v1/verify-email-change-otp", Action::respond, 1, 200, R"({"success":true})");
  EXPECT_EQ(messageOf(runTask(repo().verifyEmailChangeOtp("b@example.com", "1"))),
            "Exception: Verification succeeded but no user data was returned.");
}

TEST_F(AccountFunctions, ResendNamesItsTypeOnlyWhenGiven) {
  // This test makes no account for the address, and the request still succeeds; what matters here
  // is the body. Without a type the key is left out, not sent as null.
  ASSERT_TRUE(runTask(repo().resendVerificationCode("a@example.com", std::nullopt)).ok());
  EXPECT_EQ(s.http->lastFunctionBody("resend-verification-code").dump(), R"({"email":"a@example.com"})");
  ASSERT_TRUE(runTask(repo().resendVerificationCode("a@example.com", "password_reset")).ok());
  EXPECT_EQ(s.http->lastFunctionBody("resend-verification-code").dump(),
            R"({"email":"a@example.com","type":"password_reset"})");
}

TEST_F(AccountFunctions, ForgottenPasswordCodeThenReset) {
  const auto owner = s.harness.landlord("owner@example.com");
  ASSERT_TRUE(runTask(repo().forgotPassword(owner.email)).ok());
  EXPECT_EQ(s.http->lastFunctionBody("forgot-password").dump(), R"({"email":"owner@example.com"})");
  // The reset needs the verified code first.
  EXPECT_EQ(messageOf(runTask(repo().resetPassword(owner.email, "newpass1"))),
            "Exception: Verify the reset code sent to this email first.");
  // Verifying through the repository is what lets the next call succeed: the proof from this reply
  // is kept there and goes out with the reset.
  ASSERT_TRUE(runTask(repo().verifyEmailOtp(owner.email, s.codeFor(owner.email))).ok());
  ASSERT_TRUE(runTask(repo().resetPassword(owner.email, "newpass1")).ok());
  // Beside its own fields, the reset carries the proof from the verify reply, which it spent.
  Json sent = s.http->lastFunctionBody("reset-password");
  // The token's value is not known to the test, so its presence is checked and it is then removed
  // to compare the other fields exactly.
  EXPECT_FALSE(sent.value("verificationToken", "").empty());
  sent.erase("verificationToken");
  EXPECT_EQ(sent.dump(), R"({"email":"owner@example.com","newPassword":"newpass1"})");
  EXPECT_TRUE(runTask(s.client->signInWithPassword(owner.email, "newpass1")).ok());
  // One verified code is good for one reset, so a second reset right after the first is refused.
  EXPECT_EQ(messageOf(runTask(repo().resetPassword(owner.email, "newpass2"))),
            "Exception: Verify the reset code sent to this email first.");
  // The repository has dropped the spent proof and does not send it again.
  EXPECT_FALSE(s.http->lastFunctionBody("reset-password").contains("verificationToken"));
}

TEST_F(AccountFunctions, EmailChangeWithItsCode) {
  const auto owner = s.harness.landlord("owner@example.com");
  // The repository sends through this same client, so the sign-in made here also covers its calls.
  // The change of address needs it.
  ASSERT_TRUE(runTask(s.client->signInWithPassword(owner.email, owner.password)).ok());
  EXPECT_EQ(messageOf(runTask(repo().changeEmail("new@example.com", "wrong"))), "Exception: Invalid password.");
  const auto sent = runTask(repo().changeEmail("new@example.com", owner.password));
  ASSERT_TRUE(sent.ok()) << sent.failure().message;
  EXPECT_EQ(sent.value(), "Verification code sent to new email.");
  EXPECT_EQ(s.http->lastFunctionBody("change-email")["newEmail"], "new@example.com");
  // The code goes to the new address, not the old one, which proves that the user can read mail
  // there.
  const auto user = runTask(repo().verifyEmailChangeOtp("new@example.com", s.codeFor("new@example.com")));
  ASSERT_TRUE(user.ok()) << user.failure().message;
  EXPECT_EQ(user.value().email, "new@example.com");
  // The address changes on the same account; the id must stay.
  EXPECT_EQ(user.value().userId, owner.userId);
  // codeFor still gives the code after it was used, so the sent body can be compared with it here.
  EXPECT_EQ(s.http->lastFunctionBody("verify-email-change-otp").dump(),
            Json({{"email", "new@example.com"}, {"code", s.codeFor("new@example.com")}}).dump());
}

TEST_F(AccountFunctions, PasswordChange) {
  // With nobody signed in there is no account to change, and the call has to end before anything
  // is sent.
  EXPECT_EQ(messageOf(runTask(repo().changePassword("a", "b"))), "Exception: User not authenticated. Please log in again.");
  // The recorder sees what `s.client` sends, so an empty list means that the refusal was made
  // locally.
  EXPECT_TRUE(s.http->sent.empty());

  const auto owner = s.harness.landlord("owner@example.com");
  ASSERT_TRUE(runTask(s.client->signInWithPassword(owner.email, owner.password)).ok());
  EXPECT_EQ(messageOf(runTask(repo().changePassword("wrong-password", "newpass1"))),
            "Exception: The current password you entered is incorrect.");
  // A session too old to change the password alone: the re-sign-in with the current one is the proof.
  s.clock->advance(std::chrono::minutes(11));
  ASSERT_TRUE(runTask(repo().changePassword(owner.password, "newpass1")).ok());
  // Both sides of the change are checked: the old password must stop working and the new one must
  // start to.
  EXPECT_FALSE(runTask(s.client->signInWithPassword(owner.email, owner.password)).ok());
  EXPECT_TRUE(runTask(s.client->signInWithPassword(owner.email, "newpass1")).ok());
}

}  // namespace
}  // namespace tenvora::test
