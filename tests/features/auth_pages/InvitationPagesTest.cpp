/*
 * Takes an invited member from typing the address, through the mailed code and a new password, to
 * being signed in, and covers the refusals along the way. The fixture makes the invitation with a
 * landlord's client, after which the tests act as the member. The user found when the code is
 * confirmed travels in the extra of the recorded move, and the test hands it to the password page,
 * which needs it to know whose password to set.
 */
#include "core/ui/buttons/CraftedButton.h"
#include "features/auth/presentation/pages/AcceptInvitePage.h"
#include "features/auth/presentation/pages/CreatePasswordPage.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

constexpr auto kMember = "member@example.com";

// A landlord who invited kMember as a manager.
class InvitedMember : public PageTest {
 protected:
  // The landlord signs in on a client made for this purpose, apart from the bloc the pages use. A
  // failed ASSERT here keeps the test body from running, so a broken invitation is reported as
  // such and not as a page error.
  void SetUp() override {
    owner = s.harness.landlord("owner@example.com");
    auto client = s.harness.makeClient();
    ASSERT_TRUE(runTask(client->signInWithPassword(owner.email, owner.password)).ok());
    const auto invited = runTask(client->invokeFunction(
        "invite-user", {{"email", kMember}, {"firstName", "Kebede"}, {"lastName", "T"}, {"role", "manager"}}));
    // The result is checked before value() is read, and the status separately after it.
    ASSERT_TRUE(invited.ok());
    ASSERT_EQ(invited.value().status, 200);
  }
  local::LocalBackend::Account owner;
};

TEST_F(PageTest, AcceptInviteRefusesBadAddressesAndSendsNothing) {
  // Covers an empty address, an ending of one letter and a leading blank, which is refused rather
  // than trimmed.
  const std::vector<std::pair<QString, QString>> cases{
      {"", translate("emailIsRequired")},
      {"member@example.c", translate("enterValidEmail")},
      {" member@example.com", translate("enterValidEmail")},
  };
  for (const auto& [email, message] : cases) {
    auto* page = show<AcceptInvitePage>();
    type(page->emailField(), email);
    page->submit();
    EXPECT_EQ(page->emailField()->errorText(), message) << email.toStdString();
  }
  // Counted after the loop, so it covers the three attempts together.
  EXPECT_EQ(functionCalls("check-user-status"), 0);
}

TEST_F(PageTest, AnAddressThatCannotBeInvitedIsExplained) {
  // One address belongs to a landlord and the other to nobody. Each gets its own explanation, as a
  // warning and not an error, and the address stays in the field for correction.
  s.harness.landlord("owner@example.com");
  for (const auto& [email, message] :
       std::vector<std::pair<QString, QString>>{{"owner@example.com", "This account belongs to a landlord and cannot be invited."},
                                                {"nobody@example.com", "No account was found for this email."}}) {
    auto* page = show<AcceptInvitePage>();
    type(page->emailField(), email);
    page->submit();
    settle();
    EXPECT_EQ(toastKind(), ToastKind::warning);
    EXPECT_EQ(toastText(), message);
    EXPECT_EQ(page->emailField()->lineEdit()->text(), email);
  }
  EXPECT_TRUE(moves.empty());
}

// The invited member types the address, confirms the e-mailed code, chooses a password and is in.
TEST_F(InvitedMember, AcceptsByAddressAndArrivesSignedIn) {
  auto* invite = show<AcceptInvitePage>();
  type(invite->emailField(), kMember);
  invite->submit();
  settle();
  ASSERT_EQ(moveTexts(), QStringList{"push /email-verification"});
  EXPECT_EQ(moves[0].extra.toMap().value("firstName").toString(), "there");
  moves.clear();

  // With these same arguments a plain confirmed account is sent to /login. An invited member has
  // no password yet and is led to choose one instead.
  auto* code = show<EmailVerificationPage>(EmailVerificationArgs{kMember, "there", false, std::nullopt});
  code->codeEntry()->insertText(QString::fromStdString(s.codeFor(kMember)));
  settle();
  EXPECT_EQ(toastText(), "Verification successful! Please create your password.");
  ASSERT_EQ(moveTexts(), QStringList{"push /create-password"});
  // The user comes from the backend's record: the name is "Kebede" from the invitation, not the
  // "there" passed to the page.
  const UserModel user = moves[0].extra.value<UserModel>();
  EXPECT_EQ(user.email, kMember);
  EXPECT_EQ(user.firstName, "Kebede");
  moves.clear();

  auto* create = show<CreatePasswordPage>(user);
  // Five characters are one short of the minimum of six. Both fields are judged in the same
  // submit, so the empty confirmation gets its message too.
  type(create->newPasswordInput()->field(), "12345");
  type(create->confirmInput()->field(), "");
  create->submit();
  EXPECT_EQ(create->newPasswordInput()->field()->errorText(), "Password must be at least 6 characters");
  EXPECT_EQ(create->confirmInput()->field()->errorText(), "Please confirm your password");
  // The blanks around the password are part of it: the last check of this test expects them
  // unchanged in the request.
  retype(create->newPasswordInput()->field(), " staff1 ");
  retype(create->confirmInput()->field(), " staff1 ");
  create->submit();
  settle();
  settle();
  EXPECT_EQ(moveTexts(), QStringList{"go /home"});
  // get_if gives null when the bloc holds another state, so this is asserted before the role is
  // read.
  const auto* success = std::get_if<AuthSuccess>(&bloc->state());
  ASSERT_NE(success, nullptr);
  EXPECT_EQ(success->user.role, UserRole::manager);
  EXPECT_EQ(s.http->lastFunctionBody("set-password")["password"], " staff1 ");
}

// A refused password setting leaves the member on the page to retry; the code page below, whose
// request has been answered, does not act on it.
TEST_F(InvitedMember, AFailedPasswordSettingKeepsTheMemberOnThePage) {
  auto* code = show<EmailVerificationPage>(EmailVerificationArgs{kMember, "there", false, std::nullopt});
  // The accept page is skipped here, so its status check is sent through the bloc directly, while
  // the code page is already open.
  bloc->add(InviteStatusCheckRequested{kMember});
  settle();
  code->codeEntry()->insertText(QString::fromStdString(s.codeFor(kMember)));
  settle();
  const UserModel user = moves.at(0).extra.value<UserModel>();
  moves.clear();
  // The code page stays alive under the password page, as in the application.
  auto codeWindow = std::move(window);
  auto* create = show<CreatePasswordPage>(user);
  type(create->newPasswordInput()->field(), "staff12");
  type(create->confirmInput()->field(), "staff12");
  // This makes the password request fail with 503, and clearFaults() below lifts it for the retry.
  s.harness.failNext("/functions/v1/set-password", local::FaultRule::Action::respond, -1, 503);
  create->submit();
  settle();
  s.harness.backend().clearFaults();
  EXPECT_EQ(toastKind(), ToastKind::error);
  // Both pages are alive at this point, so a code page that reacted to the failure would show up
  // here as a move.
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(create->newPasswordInput()->field()->lineEdit()->text(), "staff12");
  // The retry types nothing again: it relies on both fields having kept their text.
  create->submit();
  settle();
  settle();
  EXPECT_EQ(moveTexts(), QStringList{"go /home"});
}

TEST_F(PageTest, WithoutAUserThePageExplainsAndLeadsBackToLogin) {
  // The toast is expected from showing the page alone; nothing has been submitted.
  auto* page = show<CreatePasswordPage>(std::nullopt);
  EXPECT_TRUE(page->showsMissingUser());
  EXPECT_EQ(toastText(), "User information is missing. Please restart the process.");
  EXPECT_EQ(page->missingUserToasts(), 1);
  QTest::mouseClick(page->backToLoginButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(moveTexts(), QStringList{"go /login"});
  // Going back also resets the bloc, so the login page starts from a signed-out state.
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(bloc->state()));
}

TEST_F(PageTest, AUserWithoutAnAddressIsToldOnceAndNothingIsSent) {
  // The address is left empty while id and name are set, so it alone is what the page finds
  // missing.
  UserModel user;
  user.userId = "u1";
  user.firstName = "Kebede";
  auto* page = show<CreatePasswordPage>(user);
  type(page->newPasswordInput()->field(), "staff12");
  type(page->confirmInput()->field(), "staff12");
  page->submit();
  // The toast is removed between the submits, so the count of 1 comes from the page remembering
  // that it has told the user, not from a message still on display.
  dismissActiveToast();
  page->submit();
  EXPECT_EQ(page->missingUserToasts(), 1);
  EXPECT_EQ(functionCalls("set-password"), 0);
}

}  // namespace
}  // namespace tenvora::test
