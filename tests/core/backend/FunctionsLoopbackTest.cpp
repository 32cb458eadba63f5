#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// A refusal such as 400 or 403 still passes the check here, because ok() is about getting a
// response; callers compare the status themselves. Without a response the failure is recorded and
// a default FunctionResponse is returned, so value() is not read on an error.
FunctionResponse call(BackendClient& c, const std::string& name, const Json& body) {
  auto r = runTask(c.invokeFunction(name, body));
  EXPECT_TRUE(r.ok()) << name << ": " << (r.ok() ? "" : r.error().toString());
  return r.ok() ? r.value() : FunctionResponse{};
}
}  // namespace

TEST_F(Loopback, SignUpVerifyAndStatus) {
  auto anon = harness->makeClient();
  const Json signup = {{"email", "new@example.com"}, {"password", "secret12"}, {"firstName", "Sara"},
                       {"lastName", "B"}, {"phone", "0911"}, {"countryCode", "ET"}};
  const auto created = call(*anon, "signup-with-otp", signup);
  EXPECT_EQ(created.status, 200);
  EXPECT_TRUE(created.body["user"]["id"].is_string());
  EXPECT_EQ(call(*anon, "check-user-status", {{"email", "new@example.com"}}).body["status"], "NEEDS_EMAIL_VERIFICATION");
  EXPECT_FALSE(runTask(anon->signInWithPassword("new@example.com", "secret12")).ok());  // not confirmed yet

  // The wrong code goes first to show that a failed attempt does not use up the real one, which is
  // still accepted below.
  const auto wrong = call(*anon, "verify-email-otp", {{"email", "new@example.com"}, {"code", "000000x"}});
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(wrong.errorText(), "Invalid or expired verification code");

  const auto code = harness->backend().lastCodeFor("new@example.com");
  // ASSERT rather than EXPECT: the next call dereferences the optional, so the test must stop if
  // no code was sent.
  ASSERT_TRUE(code.has_value());
  const auto verified = call(*anon, "verify-email-otp", {{"email", "new@example.com"}, {"code", *code}});
  EXPECT_EQ(verified.status, 200);
  EXPECT_EQ(verified.body["verified"], true);
  EXPECT_EQ(verified.body["user"]["first_name"], "Sara");
  const auto landlord = call(*anon, "check-user-status", {{"email", "new@example.com"}});
  EXPECT_EQ(landlord.body["status"], "LANDLORD_ACCOUNT");
  EXPECT_FALSE(landlord.body.contains("user"));  // only a member about to set a password is described
  EXPECT_TRUE(runTask(anon->signInWithPassword("new@example.com", "secret12")).ok());
  // The same body as the first sign-up, now refused because the address has an account.
  EXPECT_EQ(call(*anon, "signup-with-otp", signup).errorText(), "User already registered");
  EXPECT_EQ(call(*anon, "check-user-status", {{"email", "nobody@example.com"}}).body["status"], "NO_ACCOUNT");
}

// The sequence is the point: a reset with no code is 403, one after a verified code but without
// its proof is 403, one with the proof is 200, and the same request again is 403.
TEST_F(Loopback, ResetPasswordOnlyOnceAfterAVerifiedCode) {
  auto anon = harness->makeClient();
  EXPECT_EQ(call(*anon, "reset-password", {{"email", owner.email}, {"newPassword", "another1"}}).status, 403);
  EXPECT_EQ(call(*anon, "forgot-password", {{"email", owner.email}}).status, 200);
  const auto code = harness->backend().lastCodeFor(owner.email);
  ASSERT_TRUE(code.has_value());
  const auto verified = call(*anon, "verify-email-otp", {{"email", owner.email}, {"code", *code}});
  EXPECT_EQ(verified.status, 200);
  const std::string proof = verified.body.value("verification_token", "");
  // The verified code alone does not reset: the request carries its proof.
  EXPECT_EQ(call(*anon, "reset-password", {{"email", owner.email}, {"newPassword", "another1"}}).status, 403);
  const Json reset = {{"email", owner.email}, {"newPassword", "another1"}, {"verificationToken", proof}};
  EXPECT_EQ(call(*anon, "reset-password", reset).status, 200);
  // Nothing in the request changed, so the refusal shows that the first reset used up the proof.
  EXPECT_EQ(call(*anon, "reset-password", reset).status, 403);
  EXPECT_TRUE(runTask(anon->signInWithPassword(owner.email, "another1")).ok());
}

TEST_F(Loopback, InvitedMemberSetsThePasswordOnlyThroughTheInvitation) {
  const auto invited = call(*client, "invite-user", {{"email", "staff@example.com"}, {"firstName", "Kebede"}, {"lastName", "T"}, {"role", "manager"}});
  ASSERT_EQ(invited.status, 200);
  const std::string memberId = invited.body["user_id"];
  const Json row = harness->backend().adminRows("users")[1];
  EXPECT_EQ(row["role"], "manager");
  EXPECT_EQ(row["created_by"], owner.userId);

  auto anon = harness->makeClient();
  EXPECT_EQ(call(*anon, "set-password", {{"userId", memberId}, {"password", "staffpass"}}).status, 403);
  EXPECT_EQ(call(*client, "set-password", {{"userId", memberId}, {"password", "staffpass"}}).status, 403);  // the landlord cannot
  EXPECT_EQ(call(*anon, "check-user-status", {{"email", "staff@example.com"}}).body["status"], "NEEDS_EMAIL_VERIFICATION");
  const auto code = harness->backend().lastCodeFor("staff@example.com");
  ASSERT_TRUE(code.has_value());
  const auto verified = call(*anon, "verify-email-otp", {{"email", "staff@example.com"}, {"code", *code}});
  EXPECT_EQ(verified.status, 200);
  const std::string proof = verified.body.value("verification_token", "");
  // Without the proof the status names nobody.
  EXPECT_FALSE(call(*anon, "check-user-status", {{"email", "staff@example.com"}}).body.contains("user"));
  const auto status = call(*anon, "check-user-status", {{"email", "staff@example.com"}, {"verificationToken", proof}});
  EXPECT_EQ(status.body["status"], "INVITED_NEEDS_PASSWORD");
  EXPECT_EQ(status.body["user"]["user_id"], memberId);
  EXPECT_EQ(status.body["user"].size(), 4u);  // id, address and names only
  // The verified code does not open the account by itself. The proof must come with the request,
  // and it works once: the next call with it is refused even though it asks for a different
  // password.
  EXPECT_EQ(call(*anon, "set-password", {{"userId", memberId}, {"password", "staffpass"}}).status, 403);
  EXPECT_EQ(call(*anon, "set-password", {{"userId", memberId}, {"password", "staffpass"}, {"verificationToken", proof}}).status, 200);
  EXPECT_EQ(call(*anon, "set-password", {{"userId", memberId}, {"password", "other-pass"}, {"verificationToken", proof}}).status, 403);
  EXPECT_TRUE(runTask(anon->signInWithPassword("staff@example.com", "staffpass")).ok());
  // By now this client holds the manager's session from the sign-in just above, so what is refused
  // is a manager who invites, not a caller without a session.
  EXPECT_EQ(call(*anon, "invite-user", {{"email", "x@example.com"}, {"firstName", "X"}, {"lastName", "Y"}, {"role", "manager"}}).status, 403);

  EXPECT_EQ(call(*client, "remove-team-member", {{"member_id", memberId}}).status, 200);
  // The landlord's row is left; removing the member took its users row away as well.
  EXPECT_EQ(harness->backend().adminRows("users").size(), 1u);
}

TEST_F(Loopback, InvitationLinkSessionMaySetThePassword) {
  const auto invited = call(*client, "invite-user", {{"email", "link@example.com"}, {"firstName", "L"}, {"lastName", "K"}, {"role", "manager"}});
  const std::string memberId = invited.body["user_id"];
  const std::string mailBody = harness->backend().lastMailBodyFor("link@example.com").value_or("");
  const auto at = mailBody.find("refresh_token=");
  ASSERT_NE(at, std::string::npos);
  // The token starts 14 characters after the marker, the length of "refresh_token=", and ends
  // before the next space. With the marker at 100 and the space at 150, the length is 150 - 100 -
  // 14 = 36. If no space follows, the length becomes huge and substr stops at the end of the text.
  const std::string refresh = mailBody.substr(at + 14, mailBody.find(' ', at) - at - 14);
  auto invitee = harness->makeClient();
  ASSERT_TRUE(runTask(invitee->setSessionFromRefreshToken(refresh)).ok());
  // No verificationToken is sent: the session opened from the mailed link takes the place of the
  // proof.
  EXPECT_EQ(call(*invitee, "set-password", {{"userId", memberId}, {"password", "linkpass"}}).status, 200);
}

TEST_F(Loopback, EmailChangeWithCode) {
  EXPECT_EQ(call(*client, "change-email", {{"newEmail", "moved@example.com"}, {"password", "wrong"}}).status, 400);
  const auto sent = call(*client, "change-email", {{"newEmail", "moved@example.com"}, {"password", owner.password}});
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body["message"], "Verification code sent to new email.");
  // The code is looked up under the new address, because that is the mailbox whose ownership must
  // be shown.
  const auto code = harness->backend().lastCodeFor("moved@example.com");
  ASSERT_TRUE(code.has_value());
  const auto done = call(*client, "verify-email-change-otp", {{"email", "moved@example.com"}, {"code", *code}});
  EXPECT_EQ(done.status, 200);
  EXPECT_EQ(done.body["user"]["email"], "moved@example.com");
  // A fresh client, so the sign-in rests on the stored account and not on the session that made
  // the change.
  auto again = harness->makeClient();
  EXPECT_TRUE(runTask(again->signInWithPassword("moved@example.com", owner.password)).ok());
}

TEST_F(Loopback, FunctionCallWithoutAnswerIsAnError) {
  // The fault is set on the common path prefix of the functions, and the 200 ms limit of the call
  // then ends the wait.
  harness->failNext("/functions/v1/", local::FaultRule::Action::hang);
  auto slow = runTask(client->invokeFunction("check-user-status", {{"email", "a@b.c"}}, std::chrono::milliseconds(200)));
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().kind, BackendErrorKind::timeout);
  // With the server stopped the connection itself fails, which must read as a network error and
  // not as a timeout.
  harness->backend().stop();
  auto offline = runTask(client->invokeFunction("check-user-status", {{"email", "a@b.c"}}));
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.error().kind, BackendErrorKind::network);
}

TEST_F(Loopback, ATakenAddressIsARefusalAndNothingHalfMadeStays) {
  // The row is inserted directly, without a sign-up, so the address is taken in the users table
  // while no password belongs to it.
  harness->backend().adminInsert("users", Json{{"user_id", "orphan"}, {"email", "taken@example.com"}});
  auto anon = harness->makeClient();
  const auto r = call(*anon, "signup-with-otp", {{"email", "taken@example.com"}, {"password", "secret12"}, {"firstName", "A"},
                                                 {"lastName", "B"}, {"phone", ""}, {"countryCode", "ET"}});
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.errorText(), "User already registered");
  EXPECT_FALSE(runTask(anon->signInWithPassword("taken@example.com", "secret12")).ok());  // nothing half-made stays
  EXPECT_TRUE(runTask(client->rest().select(RestQuery("users"))).ok());
}
