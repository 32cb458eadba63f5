/*
 * Drives the account flows from the bloc down to the local backend: sign-up, invitation, forgotten
 * password, change of address and change of password. A test adds an event to the bloc, waits in
 * waitFor for a state of the expected kind, then looks at the request bodies, the secure store and
 * the session for the effects. The recorded states pile up from step to step, and waitFor is
 * content with an old one, so takeStates must run before waiting for a kind of state that an
 * earlier step already produced. Codes are read back from the backend with codeFor.
 */
#include "features/auth/domain/AuthEvents.h"
#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

namespace keys = session_keys;

class AccountFlows : public ::testing::Test {
 protected:
  // makeBloc also creates the record of states, so waitFor and takeStates have nothing to read
  // until this has run.
  void SetUp() override { bloc = s.makeBloc(); }
  void TearDown() override {
    // Closing comes first and draining second, so that work still queued runs while `s` and `bloc`
    // exist.
    bloc->close();
    drainEvents();
  }
  // The landlord's invitation of a manager, as the team page sends it.
  void invite(const local::LocalBackend::Account& landlord, const std::string& email) {
    // A client of its own keeps the landlord's sign-in apart from `s.client`, whose session
    // belongs to the bloc under test.
    auto owner = s.harness.makeClient();
    ASSERT_TRUE(runTask(owner->signInWithPassword(landlord.email, landlord.password)).ok());
    const auto r = runTask(owner->invokeFunction(
        "invite-user", Json{{"email", email}, {"firstName", "Sara"}, {"lastName", "Tadesse"}, {"role", "manager"}}));
    // An ok result only says that an answer came; a refusal such as 403 arrives as an ok result
    // too, so the status is checked beside it.
    ASSERT_TRUE(r.ok() && r.value().status == 200);
  }
  // Signs in through the bloc and leaves an empty record behind. The first takeStates keeps the
  // AuthSuccess of an earlier sign-in from ending the wait at once, the second lets the next step
  // start with no old states. A failed ASSERT ends this helper but not the test that called it.
  void signIn(const std::string& email, const std::string& password, bool remember) {
    s.takeStates();
    bloc->add(LoginRequested{email, password, remember});
    ASSERT_TRUE(s.waitFor<AuthSuccess>()) << describeValue(s.states->back());
    s.takeStates();
  }

  AccountStandIn s;
  std::shared_ptr<AuthBloc> bloc;
};

TEST_F(AccountFlows, SignUpCodeResendAndFirstSignIn) {
  bloc->add(SignUpRequested{"Abebe", "Kebede", "+251911000000", "abebe@example.com", "secret1", "ET"});
  const auto sent = s.waitFor<SignUpOtpSent>();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->email, "abebe@example.com");
  // Nothing has cleared the record so far, so its front is the first state since makeBloc: loading
  // is shown before the code is reported as sent.
  EXPECT_EQ(std::get<AuthLoading>(s.states->front()), AuthLoading{});

  s.takeStates();
  // With false the body has no type at all; the reset flow passes true and gets "password_reset".
  bloc->add(VerificationCodeResendRequested{"abebe@example.com", false});
  ASSERT_TRUE(s.waitFor<VerificationCodeResent>());
  EXPECT_EQ(s.http->lastFunctionBody("resend-verification-code").dump(), R"({"email":"abebe@example.com"})");

  // The address is checked trimmed and in lower case.
  bloc->add(SignUpOtpSubmitted{"  Abebe@Example.COM ", s.codeFor("abebe@example.com")});
  const auto verified = s.waitFor<AuthEmailVerified>();
  ASSERT_TRUE(verified) << describeValue(s.states->back());
  EXPECT_EQ(verified->user.userId, sent->user.userId);
  // The status check carries the code's proof, which the verify reply handed out.
  const Json status = s.http->lastFunctionBody("check-user-status");
  EXPECT_EQ(status.value("email", ""), "abebe@example.com");
  EXPECT_FALSE(status.value("verificationToken", "").empty());

  signIn("abebe@example.com", "secret1", false);
  // The same user id runs from the sign-up through the code to the session, so no second account
  // was made on the way.
  EXPECT_EQ(s.session->user()->userId, sent->user.userId);
}

TEST_F(AccountFlows, TheCodeCarriesTheSignUpsOwnPasswordPastAStrangersSignUp) {
  bloc->add(SignUpRequested{"Abebe", "Kebede", "+251911000000", "abebe@example.com", "secret1", "ET"});
  ASSERT_TRUE(s.waitFor<SignUpOtpSent>());
  // Before the code is typed, a stranger signs the same address up with a password and names of their own.
  auto stranger = s.harness.makeClient();
  // The address differs in case only, so this request has to meet the same account and not open
  // another.
  const auto raced = runTask(stranger->invokeFunction(
      "signup-with-otp", Json{{"email", "ABEBE@example.com"}, {"password", "strange1"}, {"firstName", "Eve"}}));
  ASSERT_TRUE(raced.ok() && raced.value().status == 200);

  // Read after the stranger's request, so it is the latest code of the address, whichever of the
  // two sign-ups caused it.
  const std::string code = s.codeFor("abebe@example.com");
  bloc->add(SignUpOtpSubmitted{"abebe@example.com", code});
  ASSERT_TRUE(s.waitFor<AuthEmailVerified>()) << describeValue(s.states->back());
  // The whole body is compared as text, so an extra field fails the test just as a missing or
  // changed one does. The password and names must be those of the bloc's own sign-up.
  EXPECT_EQ(s.http->lastFunctionBody("verify-email-otp").dump(),
            Json({{"email", "abebe@example.com"}, {"code", code}, {"password", "secret1"}, {"firstName", "Abebe"},
                  {"lastName", "Kebede"}, {"phone", "+251911000000"}, {"countryCode", "ET"}})
                .dump());
  signIn("abebe@example.com", "secret1", false);
  EXPECT_EQ(s.session->user()->firstName, "Abebe");
  // The other half of the proof: the stranger's password must not open the account. A fresh client
  // keeps the attempt away from the bloc's session.
  EXPECT_FALSE(runTask(s.harness.makeClient()->signInWithPassword("abebe@example.com", "strange1")).ok());
  // They went with that code alone: a later code of the address carries none.
  s.clock->advance(std::chrono::minutes(2));
  // These calls use the repository object that the bloc was given, so sign-up details left over in
  // it would show up in the body checked below.
  ASSERT_TRUE(runTask(s.accounts->forgotPassword("abebe@example.com")).ok());
  ASSERT_TRUE(runTask(s.accounts->verifyEmailOtp("abebe@example.com", s.codeFor("abebe@example.com"))).ok());
  EXPECT_FALSE(s.http->lastFunctionBody("verify-email-otp").contains("password"));
}

TEST_F(AccountFlows, AWrongSignUpCodeIsAVerificationFailure) {
  bloc->add(SignUpRequested{"Abebe", "Kebede", "", "abebe@example.com", "secret1", "ET"});
  ASSERT_TRUE(s.waitFor<SignUpOtpSent>());
  bloc->add(SignUpOtpSubmitted{"abebe@example.com", "999999x"});
  const auto failed = s.waitFor<VerificationFailure>();
  ASSERT_TRUE(failed);
  // The backend's text follows "Exception: " directly here, while a refused sign-up puts "Signup
  // Edge Function error: " in between, as the check further down shows.
  EXPECT_EQ(failed->message, "Exception: Invalid or expired verification code");

  // No takeStates is needed before this step, because no SignUpFailure has been recorded yet.
  bloc->add(SignUpRequested{"Abebe", "Kebede", "", "not-an-address", "secret1", "ET"});
  const auto refused = s.waitFor<SignUpFailure>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "Exception: Signup Edge Function error: A valid email is required.");
}

TEST_F(AccountFlows, AnInvitedUserVerifiesSetsAPasswordAndIsSignedIn) {
  const auto landlord = s.harness.landlord("owner@example.com");
  // The invitation has to be in the backend before the status check, which would otherwise find no
  // account for the address.
  invite(landlord, "member@example.com");

  bloc->add(InviteStatusCheckRequested{"member@example.com"});
  const auto needsCode = s.waitFor<InviteNeedsEmailVerification>();
  ASSERT_TRUE(needsCode) << describeValue(s.states->back());
  EXPECT_EQ(needsCode->email, "member@example.com");

  // The same event as after a sign-up ends in another state here, because the invited member still
  // has to choose a password.
  bloc->add(SignUpOtpSubmitted{"member@example.com", s.codeFor("member@example.com")});
  const auto needsPassword = s.waitFor<AuthEmailVerifiedNeedsPassword>();
  ASSERT_TRUE(needsPassword) << describeValue(s.states->back());
  // The status answer names the member by id, address and names only.
  EXPECT_EQ(needsPassword->user.email, std::optional<std::string>("member@example.com"));
  EXPECT_FALSE(needsPassword->user.createdBy.has_value());
  // The text form of the state gives the user's id and leaves address and names out.
  EXPECT_EQ(authStateText(*needsPassword), "AuthEmailVerifiedNeedsPassword(user: " + needsPassword->user.userId + ")");

  // The accept-invite page, opened again now, goes straight to the password.
  s.takeStates();
  bloc->add(InviteStatusCheckRequested{"member@example.com"});
  const auto invited = s.waitFor<InviteNeedsPassword>();
  ASSERT_TRUE(invited);
  EXPECT_EQ(invited->user.userId, needsPassword->user.userId);

  s.takeStates();
  bloc->add(PasswordSetRequested{invited->user.userId, "member@example.com", "memberpw1"});
  const auto success = s.waitFor<AuthSuccess>();
  ASSERT_TRUE(success) << describeValue(s.states->back());
  EXPECT_EQ(success->user.role, UserRole::manager);
  // For a manager the session's owner is the landlord who sent the invitation, not the member's
  // own id.
  EXPECT_EQ(s.session->ownerId(), landlord.userId);
  Json sent = s.http->lastFunctionBody("set-password");
  // The test cannot know the token's value, so it checks that there is one and removes it; the
  // rest of the body can then be compared exactly.
  EXPECT_FALSE(sent.value("verificationToken", "").empty());
  sent.erase("verificationToken");
  EXPECT_EQ(sent.dump(), Json({{"userId", invited->user.userId}, {"password", "memberpw1"}}).dump());
  // The proof was spent: a second first password is refused.
  EXPECT_EQ(runTask(s.client->invokeFunction("set-password", s.http->lastFunctionBody("set-password"))).value().status,
            403);
}

TEST_F(AccountFlows, InviteChecksOfOtherAddresses) {
  const auto landlord = s.harness.landlord("owner@example.com");
  bloc->add(InviteStatusCheckRequested{"owner@example.com"});
  auto msg = s.waitFor<InviteStatusMessage>();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->message, "This account belongs to a landlord and cannot be invited.");
  // The next check ends in the same kind of state, so the landlord's message has to go first or it
  // would be taken for the new answer.
  s.takeStates();
  bloc->add(InviteStatusCheckRequested{"nobody@example.com"});
  msg = s.waitFor<InviteStatusMessage>();
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->message, "No account was found for this email.");
  s.takeStates();
  // The same address that just got "No account was found" now meets a server error, which must
  // come out as a failure and not as a message. The empty body gives no error text, so the
  // fallback text is expected.
  s.harness.failNext("/functions/v1/check-user-status", local::FaultRule::Action::respond, 1, 500, "");
  bloc->add(InviteStatusCheckRequested{"nobody@example.com"});
  const auto failed = s.waitFor<InviteStatusFailure>();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "Exception: Failed to check user status.");
}

TEST_F(AccountFlows, ForgottenPasswordResetUpdatesTheRememberedPassword) {
  const auto owner = s.harness.landlord("owner@example.com");
  signIn(owner.email, owner.password, true);
  bloc->add(LogoutRequested{false, std::nullopt});
  ASSERT_TRUE(s.waitFor<AuthUnauthenticated>());
  // The remembered password has to outlive the logout; without it the update checked after the
  // reset would prove nothing.
  ASSERT_EQ(s.stored(keys::rememberedPassword), owner.password);

  bloc->add(ForgotPasswordRequested{owner.email});
  ASSERT_TRUE(s.waitFor<ResetCodeSent>());
  bloc->add(VerificationCodeResendRequested{owner.email, true});
  ASSERT_TRUE(s.waitFor<VerificationCodeResent>());
  EXPECT_EQ(s.http->lastFunctionBody("resend-verification-code")["type"], "password_reset");

  s.takeStates();
  bloc->add(ResetOtpSubmitted{owner.email, "000000x"});
  ASSERT_TRUE(s.waitFor<VerificationFailure>());
  // The wrong try above does not use the code up: the right one is still accepted after it.
  bloc->add(ResetOtpSubmitted{owner.email, s.codeFor(owner.email)});
  auto step = s.waitFor<PasswordResetStepCompleted>();
  ASSERT_TRUE(step) << describeValue(s.states->back());
  EXPECT_EQ(step->email, owner.email);

  // Checking the code and setting the new password both end in PasswordResetStepCompleted. Without
  // this the second wait would return the first step's state before the reset is done.
  s.takeStates();
  bloc->add(PasswordResetRequested{owner.email, "brandnew1"});
  step = s.waitFor<PasswordResetStepCompleted>();
  ASSERT_TRUE(step) << describeValue(s.states->back());
  EXPECT_EQ(s.stored(keys::rememberedPassword), "brandnew1");
  // Shows that the backend took the new password too, not just the local store.
  signIn(owner.email, "brandnew1", false);

  // A reset the backend refuses is an error, and the remembered password stays.
  bloc->add(PasswordResetRequested{owner.email, "another1"});
  const auto refused = s.waitFor<AuthError>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "Exception: Verify the reset code sent to this email first.");
}

// A verified change of address reaches the session, the stored user and a remembered login of the old address
// at once, and the signed-in state comes back with it; a remembered login of another address stays as it was.
TEST(EmailChange, TheNewAddressReachesEverythingThatHeldTheOld) {
  enum class Remembered { none, thisAddress, anotherAddress };
  for (const Remembered remembered : {Remembered::none, Remembered::thisAddress, Remembered::anotherAddress}) {
    SCOPED_TRACE(int(remembered));
    // Built anew in each pass, so that the backend, store and session of one case cannot affect
    // the next.
    AccountStandIn s;
    auto bloc = s.makeBloc();
    const auto owner = s.harness.landlord("owner@example.com");
    std::vector<UserEntity> changed;
    // Listening starts before the login, so the count of one checked below also shows that neither
    // the login nor the refused change published this event. `sub` is declared after `changed`
    // because its handler writes there, and so it is destroyed first.
    auto sub = s.bus->on<UserDataChangedEvent>([&](const UserDataChangedEvent& e) { changed.push_back(e.user); });
    bloc->add(LoginRequested{owner.email, owner.password, remembered == Remembered::thisAddress});
    ASSERT_TRUE(s.waitFor<AuthSuccess>());
    if (remembered == Remembered::anotherAddress) {
      // Put into the store directly, and after the login, so that the login has no chance to
      // change it.
      ASSERT_TRUE(runTask(s.store->saveRememberedCredentials("other@example.com", "other-pass")).ok());
    }
    s.takeStates();

    bloc->add(EmailChangeRequested{"new@example.com", "wrong"});
    const auto refused = s.waitFor<EmailChangeFailure>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Exception: Invalid password.");
    EXPECT_EQ(s.session->user()->email, "owner@example.com");

    bloc->add(EmailChangeRequested{"new@example.com", owner.password});
    const auto sent = s.waitFor<EmailChangeCodeSent>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->newEmail, "new@example.com");
    EXPECT_EQ(sent->message, "Verification code sent to new email.");
    s.takeStates();

    bloc->add(EmailChangeOtpSubmitted{"new@example.com", s.codeFor("new@example.com")});
    ASSERT_TRUE(s.waitFor<EmailChangeSuccess>());
    // EmailChangeSuccess is not the last state: the signed-in state follows it. The queue has to
    // run before bloc->state() and the collected events are read.
    drainEvents();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].email, "new@example.com");
    EXPECT_EQ(s.session->user()->email, "new@example.com");
    EXPECT_EQ(UserModel::parse(s.stored(keys::userData).value_or("")).value().email, "new@example.com");
    ASSERT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));
    EXPECT_EQ(std::get<AuthSuccess>(bloc->state()).user.email, "new@example.com");
    switch (remembered) {
      // A change of address must not start remembering a login that was not remembered before.
      case Remembered::none: EXPECT_FALSE(s.stored(keys::rememberedEmail)); break;
      // The address moves on while the password stays, since the change of address leaves the
      // password as it was.
      case Remembered::thisAddress:
        EXPECT_EQ(s.stored(keys::rememberedEmail), "new@example.com");
        EXPECT_EQ(s.stored(keys::rememberedPassword), owner.password);
        break;
      case Remembered::anotherAddress:
        EXPECT_EQ(s.stored(keys::rememberedEmail), "other@example.com");
        EXPECT_EQ(s.stored(keys::rememberedPassword), "other-pass");
        break;
    }
    // There is no fixture here, so each pass does what TearDown does for the other tests, before
    // `s` goes out of scope.
    bloc->close();
    drainEvents();
  }
}

TEST_F(AccountFlows, PasswordChangeUpdatesTheRememberedPassword) {
  const auto owner = s.harness.landlord("owner@example.com");
  signIn(owner.email, owner.password, true);
  bloc->add(PasswordChangeRequested{"wrong-password", "changed1"});
  const auto refused = s.waitFor<AuthError>();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "Exception: The current password you entered is incorrect.");
  // A refused change must leave the remembered password alone, or the next login filled in from it
  // would fail.
  EXPECT_EQ(s.stored(keys::rememberedPassword), owner.password);

  bloc->add(PasswordChangeRequested{owner.password, "changed1"});
  ASSERT_TRUE(s.waitFor<PasswordChangeSuccess>());
  EXPECT_EQ(s.stored(keys::rememberedPassword), "changed1");
  // A separate client asks the backend itself, so the new password is proven there as well as in
  // the store.
  EXPECT_TRUE(runTask(s.harness.makeClient()->signInWithPassword(owner.email, "changed1")).ok());
}

}  // namespace
}  // namespace tenvora::test
