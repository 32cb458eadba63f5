/*
 * Checks the session rules on their own, without starting the application. authRedirect() runs
 * over a table of states and paths, with two lambdas standing for the bloc's state and its
 * start-up check. AuthRefreshListenable is handed states one by one while a counter listens, and
 * sessionExpiredText() is compared over a list of messages.
 */
#include <gtest/gtest.h>

#include "app/guards/SessionExpiryGuard.h"
#include "app/router/AuthRefreshListenable.h"
#include "features/auth/presentation/AuthRedirect.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// The default id makes repeated calls describe the same user, while passing "u-2" makes a
// different one. The refresh test depends on that difference.
UserModel user(const std::string& id = "u-1") {
  UserModel u;
  u.userId = id;
  u.firstName = "Abebe";
  return u;
}

struct GuardCase {
  const char* name;
  AuthState state;
  std::string path;
  // The location to go to instead; nullopt lets the navigation go on as asked.
  std::optional<std::string> expected;
  std::optional<AuthState> afterCheck;  // the state the start-up check ends in; none: no check expected
};

}  // namespace

// A decided state is judged at once from state and path. An undecided one is checked first and
// judged by what the check leaves: AuthInitial at "/login" becomes AuthSuccess and is sent to
// "/home".
TEST(AuthRedirect, DecidesEachStateAndLocation) {
  // Contains spaces and an ampersand to show the encoding: they become %20 and %26. A bare
  // ampersand would end the message parameter early.
  const std::string reason = "Unpaid fees & late";
  const std::vector<GuardCase> cases{
      {"blocked anywhere", AuthBlocked{reason}, "/home", "/blocked?message=Unpaid%20fees%20%26%20late", {}},
      {"blocked on the splash", AuthBlocked{reason}, "/splash", "/blocked?message=Unpaid%20fees%20%26%20late", {}},
      {"blocked stays blocked", AuthBlocked{reason}, "/blocked", std::nullopt, {}},
      {"splash never moves", AuthUnauthenticated{}, "/splash", std::nullopt, {}},
      {"create-password never moves", AuthSuccess(user()), "/create-password", std::nullopt, {}},
      {"signed in leaves the login", AuthSuccess(user()), "/login", "/home", {}},
      {"signed in may read the privacy policy", AuthSuccess(user()), "/privacy-policy", std::nullopt, {}},
      {"signed in may read the terms", AuthSuccess(user()), "/terms-service", std::nullopt, {}},
      {"signed in stays home", AuthSuccess(user()), "/home", std::nullopt, {}},
      {"signed out is sent to sign in", AuthUnauthenticated{}, "/home", "/login", {}},
      {"signed out may reset a password", AuthUnauthenticated{}, "/forgot-password", std::nullopt, {}},
      {"an error counts as signed out", AuthError{"x"}, "/ledger", "/login", {}},
      {"expired is sent to sign in", AuthSessionExpired{"gone"}, "/home", "/login", {}},
      {"expired may stay public", AuthSessionExpired{"gone"}, "/signup", std::nullopt, {}},
      {"undecided checks, then stays", AuthInitial{}, "/home", std::nullopt, AuthState(AuthSuccess(user()))},
      {"undecided checks, then signs in", AuthInitial{}, "/login", "/home", AuthState(AuthSuccess(user()))},
      {"undecided checks, then is blocked", AuthInitial{}, "/home", "/blocked?message=Unpaid%20fees%20%26%20late",
       AuthState(AuthBlocked{reason})},
      {"undecided checks, then expired", AuthInitial{}, "/home", "/login", AuthState(AuthSessionExpired{"gone"})},
      // Another check still running: not signed in as far as this navigation knows.
      {"loading during a check", AuthLoading{}, "/home", "/login", AuthState(AuthLoading{})},
      {"a flow state checks too", ResetCodeSent{"a@b.c"}, "/reset-password", std::nullopt,
       AuthState(AuthUnauthenticated{})},
  };
  for (const auto& c : cases) {
    // Both lambdas share this variable, so what the check writes is what the guard finds when it
    // reads the state again.
    AuthState current = c.state;
    int checks = 0;
    AuthGuardSource source{[&] { return current; },
                           [&]() -> QCoro::Task<> {
                             ++checks;
                             // A row without afterCheck leaves the state alone, and the count then
                             // fails the row if a check ran after all.
                             if (c.afterCheck) current = *c.afterCheck;
                             co_return;
                           }};
    // Runs the coroutine to its end here, while the locals captured by the source still exist.
    const auto verdict = test::runTask(authRedirect(source, c.path));
    EXPECT_EQ(verdict, c.expected) << c.name;
    // One check at most, even in the loading row, where the state is still AuthLoading afterwards.
    EXPECT_EQ(checks, c.afterCheck ? 1 : 0) << c.name;
  }
}

TEST(AuthRefreshListenable, NotifiesOnlyForSettledNewStates) {
  int notified = 0;
  AuthRefreshListenable refresh(nullptr, [&] { ++notified; });
  refresh.onState(AuthLoading{});
  EXPECT_EQ(notified, 0);
  refresh.onState(AuthUnauthenticated{});  // the first settled state always notifies
  EXPECT_EQ(notified, 1);
  refresh.onState(AuthSuccess(user()));
  refresh.onState(AuthLoading{});
  refresh.onState(AuthSuccess(user()));  // the same user again after loading: nothing new
  // Not 3: AuthLoading is passed over, so the second u-1 is compared with the first and counts as
  // nothing new.
  EXPECT_EQ(notified, 2);
  refresh.onState(AuthSuccess(user("u-2")));
  EXPECT_EQ(notified, 3);
}

// A message is replaced if it contains one of the technical words, matched with case, or if it is
// too long. Others come back unchanged.
TEST(SessionExpiredText, TechnicalOrLongMessagesBecomeTheStandardSentence) {
  const QString standard = "Your session has expired. Please log in again.";
  const std::string plain150(150, 'a');
  // One character over the limit: the 200 letters in the table pass unchanged, while these 201
  // give the standard sentence.
  const std::string long201(201, 'a');
  const std::vector<std::pair<std::string, QString>> cases{
      {"SocketException: failed", standard},
      {"Failed host lookup: backend", standard},
      {"NetworkFailure", standard},
      {"HandshakeException", standard},
      {"Exception: boom", standard},
      {"socketexception in lower case", "socketexception in lower case"},  // compared with case
      {plain150, QString::fromStdString(plain150)},
      {std::string(200, 'b'), QString(200, 'b')},
      {long201, standard},
      {"Your session expired while the app was inactive. Please log in again.",
       "Your session expired while the app was inactive. Please log in again."},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(sessionExpiredText(message), expected) << message;
}
