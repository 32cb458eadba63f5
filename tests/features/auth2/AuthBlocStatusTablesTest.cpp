/*
 * Checks which state the bloc reaches for each account status and for answers that carry no user.
 * The fixture replaces four use cases with coroutines that return scripted members, and some also
 * note their call in calls. Two tables run many statuses through one bloc, first for an invitation
 * check and then after a sign-up code. The last test covers sign-up and the password step that
 * leads into a login.
 */
#include "tests/features/auth2/AuthBlocFixture.h"

namespace tenvora::test {
namespace {

using States = std::vector<AuthState>;

// The account-flow handlers over scripted use cases: the status tables and the empty answers.
class AuthBlocFlows : public AuthBlocTest {
 protected:
  // The use cases are replaced after the base set-up and before makeBloc(), so the bloc is built
  // with them. They read the result members when called, which lets a test change an answer
  // between events without a new bloc.
  void SetUp() override {
    AuthBlocTest::SetUp();
    c.checkUserStatus = [this](std::string email) -> QCoro::Task<Result<UserStatusResult>> {
      calls.push_back("status " + email);
      co_return copyOf(statusResult);
    };
    c.verifyEmailOtp = [this](std::string email, std::string) -> QCoro::Task<Result<std::optional<UserModel>>> {
      calls.push_back("verify " + email);
      co_return copyOf(verifyResult);
    };
    // Sign-up leaves no entry in calls, which is why the list in the last test begins with
    // setPassword.
    c.signUp = [this](std::string, std::string, std::string, std::string, std::string,
                      std::string) -> QCoro::Task<Result<std::optional<UserModel>>> { co_return copyOf(signUpResult); };
    c.setPassword = [this](std::string, std::string) -> QCoro::Task<VoidResult> {
      calls.push_back("setPassword");
      co_return VoidResult{};
    };
    makeBloc();
  }
  // A missing message and an empty one are different inputs: for LANDLORD_ACCOUNT the first gives
  // the general update text, the second the landlord text.
  UserStatusResult status(std::string word, std::optional<UserModel> user = std::nullopt,
                          std::optional<std::string> message = std::nullopt) {
    return UserStatusResult{std::move(word), std::move(user), std::move(message)};
  }

  // Starts as a failure, so a test that sets no status gets an error and not a plausible answer.
  Result<UserStatusResult> statusResult = Failure::server("not scripted");
  // This id differs from the "row" user of the status answers, so an expected state shows which of
  // the two sources was used.
  Result<std::optional<UserModel>> verifyResult = std::optional<UserModel>(userNamed("otp-user"));
  Result<std::optional<UserModel>> signUpResult = std::optional<UserModel>{};
};

TEST_F(AuthBlocFlows, InvitationCheckStatusTable) {
  const UserModel invitee = userNamed("inv");
  struct Case {
    UserStatusResult result;
    AuthState expected;
  };
  // Status words match without regard to case or outer spaces: " needs_email_verification " finds
  // its entry. An unknown word is quoted in the message, and an empty one appears as EMPTY. An
  // invitation that needs a password but has no user falls back to a message, as there is nobody
  // to create the password for.
  const std::vector<Case> cases = {
      {status(" needs_email_verification ", std::nullopt, "Check your mail"),
       InviteNeedsEmailVerification{"x@example.com", "Check your mail"}},
      {status("invited_needs_password", invitee, "Create it"), InviteNeedsPassword{invitee, "Create it"}},
      {status("INVITED_NEEDS_PASSWORD"), InviteStatusMessage{"User data was missing for password creation."}},
      {status("NO_ACCOUNT", std::nullopt, "No account"), InviteStatusMessage{"No account"}},
      {status("READY_TO_LOGIN"), InviteStatusMessage{"An update on your status."}},
      {status("ALREADY_COMPLETE", std::nullopt, "Done"), InviteStatusMessage{"Done"}},
      {status("LANDLORD_ACCOUNT"), InviteStatusMessage{"An update on your status."}},
      {status("LANDLORD_ACCOUNT", std::nullopt, ""),
       InviteStatusMessage{"This account belongs to a landlord and cannot be invited."}},
      {status(""), InviteStatusMessage{"An unknown user status was received: EMPTY."}},
      {status("Weird"), InviteStatusMessage{"An unknown user status was received: Weird."}},
  };
  // Inside the loop c is the table row and hides the fixture's c.
  for (const auto& c : cases) {
    statusResult = c.result;
    bloc->add(InviteStatusCheckRequested{"x@example.com"});
    EXPECT_EQ(take(), (States{AuthLoading{}, c.expected})) << c.result.status;
  }
  statusResult = Failure::network("No internet connection. Please try again.");
  bloc->add(InviteStatusCheckRequested{" X@Example.com "});
  EXPECT_EQ(take(), (States{AuthLoading{}, InviteStatusFailure{"No internet connection. Please try again."}}));
  EXPECT_EQ(calls.back(), "status  X@Example.com ");  // passed on unchanged
}

TEST_F(AuthBlocFlows, StatusAfterASignUpCode) {
  const UserModel rowUser = userNamed("row");
  struct Case {
    UserStatusResult result;
    AuthState expected;
  };
  // The user in the status answer wins over the one from the code check. NO_ACCOUNT is an error
  // here, although the invitation check treats it as an ordinary message, because a code has just
  // been verified for that address.
  const std::vector<Case> cases = {
      {status("INVITED_NEEDS_PASSWORD", rowUser), AuthEmailVerifiedNeedsPassword{rowUser}},
      // No user in the status answer: the code check's user goes on.
      {status("NEEDS_EMAIL_VERIFICATION"), AuthEmailVerifiedNeedsPassword{userNamed("otp-user")}},
      {status(" landlord_account "), AuthEmailVerified{userNamed("otp-user")}},
      {status("READY_TO_LOGIN", rowUser), AuthEmailVerified{rowUser}},
      {status("ALREADY_COMPLETE"), AuthEmailVerified{userNamed("otp-user")}},
      {status("NO_ACCOUNT"), AuthError{"An unexpected user status was found after verification."}},
  };
  for (const auto& c : cases) {
    statusResult = c.result;
    // The sign-up code trims and lower-cases the address before both calls, unlike the invitation
    // check and the reset code.
    bloc->add(SignUpOtpSubmitted{"  New@Example.COM ", "123456"});
    EXPECT_EQ(take(), (States{AuthLoading{}, c.expected})) << c.result.status;
  }
  EXPECT_EQ(calls[0], "verify new@example.com");
  EXPECT_EQ(calls[1], "status new@example.com");

  // The code itself was accepted, so the error says so and adds the status failure's message.
  statusResult = Failure::server("Exception: down");
  bloc->add(SignUpOtpSubmitted{"a@example.com", "1"});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthError{"OTP verified, but failed to get user status: Exception: down"}}));
  // A verification that succeeds without a user is still an error, worded differently for sign-up
  // and for reset. Both go through the same use case.
  verifyResult = std::optional<UserModel>{};
  bloc->add(SignUpOtpSubmitted{"a@example.com", "1"});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthError{"Verification failed: No user data was returned."}}));
  bloc->add(ResetOtpSubmitted{" A@example.com", "1"});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthError{"Verification failed: User not found."}}));
  EXPECT_EQ(calls.back(), "verify  A@example.com");  // the reset code keeps the address as given
}

TEST_F(AuthBlocFlows, SignUpWithoutAUserAndPasswordSetSigningIn) {
  bloc->add(SignUpRequested{"A", "B", "", "a@example.com", "pw", "ET"});
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthError{"Signup succeeded but failed to retrieve user data."}}));
  signUpResult = Failure::network("No internet connection. Sign up requires an internet connection.");
  bloc->add(SignUpRequested{"A", "B", "", "a@example.com", "pw", "ET"});
  EXPECT_EQ(take(), (States{AuthLoading{}, SignUpFailure{"No internet connection. Sign up requires an internet connection."}}));

  // Returns the bloc to its initial state; the take() after it discards that state so the next
  // list starts clean.
  bloc->add(AuthStateResetRequested{});
  take();
  // Needed because setting the password starts a login, which calls then shows second, with the
  // invitee's address.
  loginResult = AuthSessionData{userNamed("inv")};
  bloc->add(PasswordSetRequested{"inv", "inv@example.com", "pw1"});
  // Only the loading state comes from the handler; the sign-in it starts brings the success.
  EXPECT_EQ(take(), (States{AuthLoading{}, AuthSuccess(userNamed("inv"))}));
  EXPECT_EQ(calls, (std::vector<std::string>{"setPassword", "login inv@example.com"}));
}

}  // namespace
}  // namespace tenvora::test
