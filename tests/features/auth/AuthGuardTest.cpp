/*
 * Checks how errors thrown during sign-in work become the failures a user reads. The first two
 * tests hand exceptions straight to classifyAuthError, which picks a failure from the operation
 * and the error's type and text, or none when the operation counts as done anyway. The last two
 * run the repository and the login use case over a remote source that throws one chosen error, so
 * the same rules are seen through real coroutine calls.
 */
#include <gtest/gtest.h>

#include "features/auth/data/AuthErrors.h"
#include "features/auth/data/AuthGuard.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "features/auth/domain/usecases/LoginUseCase.h"
#include "tests/features/auth/AuthTestSupport.h"

namespace tenvora {
namespace {

using test::wait;
using Op = AuthOperation;

// Packs an exception without throwing it. The stored type is E itself, so pass the concrete error
// class and not a reference to a base, or the handlers would see the base.
template <class E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}

TEST(AuthGuard, NetworkErrorsGiveEachOperationsFixedText) {
  // The error is the same for each operation, and its own text, "Connection refused", appears in
  // none of the expected messages: the operation alone decides the wording.
  const std::pair<Op, const char*> cases[] = {
      {Op::login, "No internet connection. Please check your network and try again."},
      {Op::getCurrentUser, "No internet connection. Could not load profile."},
      {Op::refreshSession, "No internet connection. Could not refresh session."},
      {Op::signUp, "No internet connection. Sign up requires an internet connection."},
      {Op::verifyEmailOtp, "No internet connection. Please try again."},
      {Op::resendVerificationCode, "No internet connection. Please try again."},
      {Op::checkUserStatus, "No internet connection. Please try again."},
      {Op::setPassword, "No internet connection. Please try again."},
      {Op::forgotPassword, "No internet connection. Please try again."},
      {Op::resetPassword, "No internet connection. Please try again."},
      {Op::changeEmail, "No internet connection. Please try again."},
      {Op::verifyEmailChangeOtp, "No internet connection. Please try again."},
      {Op::changePassword, "No internet connection. Please try again."},
      {Op::fetchTeamMembers, "No internet connection. Could not fetch team members."},
      {Op::inviteUser, "No internet connection. Could not invite user."},
      {Op::removeTeamMember, "No internet connection. Could not remove member."},
  };
  for (const auto& [op, text] : cases) {
    EXPECT_EQ(classifyAuthError(op, error(AuthNetworkError("Connection refused"))), Failure::network(text)) << text;
  }
  // No failure at all: signing out without a network counts as done. The repository test below
  // sees the same rule as an ok result.
  EXPECT_EQ(classifyAuthError(Op::logout, error(AuthNetworkError("Connection refused"))), std::nullopt);
}

TEST(AuthGuard, SpecialRowsAndTheLastRule) {
  // Holding the error as an exception_ptr lets one table mix unrelated exception types.
  struct Case {
    const char* name;
    Op op;
    std::exception_ptr thrown;
    Failure expected;
  };
  // Used both as the thrown failure and as the expected one, so the row proves that it passes
  // through unchanged.
  const Failure notConfirmed = Failure::emailNotConfirmed("a@b.et", "Email not confirmed");
  // The same error can end differently by operation: a StorageError is a cache failure with a
  // prefix during a refresh, but a plain server failure when loading the current user. A
  // PlainError gains the prefix "Exception: ", while backend errors and std::runtime_error keep
  // their bare text. The host lookup row is in capitals to show that case is ignored.
  const Case cases[] = {
      {"login host lookup, any case", Op::login, error(BackendAuthError("ClientException: FAILED HOST LOOKUP: 'x'")),
       Failure::network("Could not connect to the server. Please check your internet connection.")},
      {"login auth error", Op::login, error(BackendAuthError("Too many requests")), Failure::server("Too many requests")},
      {"login wrong password", Op::login, error(PlainError("Invalid email or password. Please try again.")),
       Failure::server("Exception: Invalid email or password. Please try again.")},
      {"login e-mail not confirmed passes", Op::login, error(FailureError(notConfirmed)), notConfirmed},
      {"refresh session expired passes", Op::refreshSession,
       error(FailureError(Failure::sessionExpired("Your session has expired. Please log in again. (x)"))),
       Failure::sessionExpired("Your session has expired. Please log in again. (x)")},
      {"refresh network failure passes", Op::refreshSession, error(FailureError(Failure::network("Network error: y"))),
       Failure::network("Network error: y")},
      {"refresh storage error", Op::refreshSession, error(StorageError("keychain locked")),
       Failure::cache("Local storage temporarily unavailable: keychain locked")},
      {"current user storage error", Op::getCurrentUser, error(StorageError("keychain locked")),
       Failure::server("keychain locked")},
      {"sign-up auth error", Op::signUp, error(BackendAuthError("User already registered")),
       Failure::server("User already registered")},
      {"invite auth error", Op::inviteUser, error(BackendAuthError("Not allowed")), Failure::server("Not allowed")},
      {"backend request error keeps its text", Op::getCurrentUser, error(BackendRequestError(500, "Internal error")),
       Failure::server("Internal error")},
      {"plain error elsewhere", Op::logout, error(PlainError("boom")), Failure::server("Exception: boom")},
      {"any other exception", Op::checkUserStatus, error(std::runtime_error("odd")), Failure::server("odd")},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyAuthError(c.op, c.thrown), c.expected) << c.name;
}

// A remote source whose every call throws the given error.
class ThrowingRemote final : public AuthRemoteDataSource {
 public:
  // The one exception is kept and rethrown by each call, so a single remote can serve several
  // operations in a row.
  explicit ThrowingRemote(std::exception_ptr e) : error_(std::move(e)) {}
  // Counts signIn only; the other operations leave it alone.
  int calls = 0;
  QCoro::Task<AuthSessionData> signIn(std::string, std::string) override {
    ++calls;
    std::rethrow_exception(error_);
    // Never reached, but a co_return is what makes the function a coroutine. Without it the error
    // would leave the call itself instead of arriving where the task is awaited. The three methods
    // below rely on the same thing.
    co_return AuthSessionData{};
  }
  QCoro::Task<AuthSessionData> refreshSession() override {
    std::rethrow_exception(error_);
    co_return AuthSessionData{};
  }
  QCoro::Task<> signOut() override {
    std::rethrow_exception(error_);
    co_return;
  }
  QCoro::Task<std::optional<UserModel>> currentUser() override {
    std::rethrow_exception(error_);
    co_return std::nullopt;
  }

 private:
  std::exception_ptr error_;
};

TEST(AuthRepository, GuardsEveryOperation) {
  auto remote = std::make_shared<ThrowingRemote>(error(AuthNetworkError("Connection refused")));
  AuthRepositoryImpl repository(remote, std::make_shared<UserSession>());
  EXPECT_EQ(wait(repository.getCurrentUser()).failure(),
            Failure::network("No internet connection. Could not load profile."));
  // The remote did throw here too; the repository turns the absent failure into success.
  EXPECT_TRUE(wait(repository.logout()).ok());
  EXPECT_EQ(wait(repository.refreshSession()).failure(),
            Failure::network("No internet connection. Could not refresh session."));
}

TEST(LoginUseCase, EmptyInputNeverReachesTheBackend) {
  auto remote = std::make_shared<ThrowingRemote>(error(PlainError("reached")));
  // Uses the real repository, so the counter shows whether a sign-in got through all the layers to
  // the remote.
  LoginUseCase login(std::make_shared<AuthRepositoryImpl>(remote, std::make_shared<UserSession>()));
  const Failure empty = Failure::server("Email and password cannot be empty.");
  EXPECT_EQ(wait(login("a@b.et", "")).failure(), empty);
  EXPECT_EQ(wait(login("", "pw")).failure(), empty);
  // Checked before the next call, which is meant to get through and would hide an earlier one.
  EXPECT_EQ(remote->calls, 0);
  // The text "reached" comes back with the PlainError prefix, which proves that a single blank is
  // not treated as empty.
  EXPECT_EQ(wait(login(" ", " ")).failure(), Failure::server("Exception: reached"));  // blanks are content
  EXPECT_EQ(remote->calls, 1);
}

}  // namespace
}  // namespace tenvora
