#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdownBase.h"
#include "core/ui/text/TextView.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/SignUpPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "tests/features/auth_pages/PageFixture.h"

namespace tenvora::test {
namespace {

using SignUpFlowTest = PageTest;

// Types into the fields in form order. An empty string presses no keys, so that field stays as it
// was; the target should be a fresh page, as text is added to what is there.
void fill(SignUpPage* page, QString first, QString last, QString phone, QString email, QString password,
          QString confirm) {
  type(page->firstNameField(), first);
  type(page->lastNameField(), last);
  type(page->phoneField(), phone);
  type(page->emailField(), email);
  type(page->passwordInput()->field(), password);
  type(page->confirmInput()->field(), confirm);
}

TEST_F(SignUpFlowTest, DropsSpacesAndLettersAsTyped) {
  auto* page = show<SignUpPage>();
  // The phone text "09a1 1x" loses the "a", the space and the "x" and leaves "0911". The names and
  // the email lose just their spaces.
  fill(page, "Ab ebe", " Ke bede", "09a1 1x", "ab ebe@example.com", "", "");
  EXPECT_EQ(page->firstNameField()->lineEdit()->text(), "Abebe");
  EXPECT_EQ(page->lastNameField()->lineEdit()->text(), "Kebede");
  EXPECT_EQ(page->phoneField()->lineEdit()->text(), "0911");
  EXPECT_EQ(page->emailField()->lineEdit()->text(), "abebe@example.com");
}

TEST_F(SignUpFlowTest, RefusesBadInputUnderEachFieldAndSendsNothing) {
  struct Case {
    QString password, confirm, passwordError, confirmError;
  };
  // The rows separate the two password checks: "12345" matches its confirmation and fails on
  // length alone, while "123456" is long enough and fails only because "654321" differs.
  const std::vector<Case> cases{
      {"", "", translate("enterPassword"), translate("pleaseConfirmYourPassword")},
      {"12345", "12345", translate("passwordMinLength"), ""},
      {"123456", "654321", "", translate("passwordsDoNotMatch")},
  };
  for (const Case& c : cases) {
    auto* page = show<SignUpPage>();
    fill(page, "", "", "", "abebe@example", c.password, c.confirm);
    // The errors are read straight after this call with no events drained, so submit has to set
    // them before it returns.
    page->submit();
    EXPECT_EQ(page->firstNameField()->errorText(), "Required");
    EXPECT_EQ(page->phoneField()->errorText(), "Please enter your phone number");
    EXPECT_EQ(page->emailField()->errorText(), "Please enter a valid email");
    EXPECT_EQ(page->passwordInput()->field()->errorText(), c.passwordError);
    EXPECT_EQ(page->confirmInput()->field()->errorText(), c.confirmError);
  }
  EXPECT_TRUE(s.http->sent.empty());
}

TEST_F(SignUpFlowTest, EthiopiaIsPreselectedAndAnotherCountryChangesTheDialCode) {
  auto* page = show<SignUpPage>();
  EXPECT_EQ(page->selectedCountry().code, "ET");
  EXPECT_EQ(page->dialCodeView()->text(), "+251");
  page->countrySelector()->open();
  page->countrySelector()->setSearchText("keny");
  // Typing part of a name narrows the list to one entry. The list is then closed without a choice,
  // and the country is set through selectCountry.
  EXPECT_EQ(page->countrySelector()->visibleCaptions(), QStringList{"Kenya"});
  page->countrySelector()->close();
  page->selectCountry(countries.countryByCode("KE"));
  EXPECT_EQ(page->dialCodeView()->text(), "+254");
  fill(page, "Abebe", "Kebede", "0711", "abebe@example.com", "secret12", "secret12");
  page->submit();
  settle();
  const Json body = s.http->lastFunctionBody("signup-with-otp");
  EXPECT_EQ(body["phone"], "+2540711");  // the leading zero is kept, right after the dial code
  EXPECT_EQ(body["countryCode"], "KE");
}

// Sign up, read the code the stand-in mailed, type it and arrive signed in.
TEST_F(SignUpFlowTest, SignsUpConfirmsTheCodeAndSignsIn) {
  auto* page = show<SignUpPage>();
  // The leading spaces test two rules at once: the name loses its space, while the password must
  // keep it all the way into the request. The capitals in the email are kept too.
  fill(page, " Abebe", "Kebede", "0911223344", "Abebe@Example.com", " secret12", " secret12");
  page->submit();
  settle();
  ASSERT_EQ(moveTexts(), QStringList{"push /email-verification"});
  const QVariantMap extra = moves[0].extra.toMap();
  EXPECT_EQ(extra.value("email").toString(), "Abebe@Example.com");
  EXPECT_EQ(extra.value("firstName").toString(), "Abebe");
  EXPECT_EQ(extra.value("password").toString(), " secret12");  // as typed
  EXPECT_EQ(s.http->lastFunctionBody("signup-with-otp")["password"], " secret12");
  // Drops the push just checked, so that the list at the end holds only what the code page did.
  moves.clear();

  // Stands in for following the push. The arguments repeat what it carried, including the
  // password, which the page needs to sign in after the code is confirmed.
  auto* code = show<EmailVerificationPage>(
      EmailVerificationArgs{"Abebe@Example.com", "Abebe", false, std::string(" secret12")});
  code->codeEntry()->insertText(QString::fromStdString(s.codeFor("Abebe@Example.com")));
  settle();
  // settle() returns as soon as the bloc is not loading, then drains events, and those can start
  // another request. The second call waits for the sign-in that follows the confirmation.
  settle();
  EXPECT_EQ(moveTexts(), QStringList{"go /home"});
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));
  EXPECT_FALSE(code->holdsPassword());  // dropped once used
}

TEST_F(SignUpFlowTest, AnAddressInUseIsRefusedAndTheFormKept) {
  s.harness.landlord("taken@example.com");
  auto* page = show<SignUpPage>();
  fill(page, "Abebe", "Kebede", "0911", "taken@example.com", "secret12", "secret12");
  page->submit();
  settle();
  EXPECT_EQ(toastKind(), ToastKind::error);
  // Compares just the end, so text in front of the backend's message is allowed.
  EXPECT_TRUE(toastText().endsWith("User already registered"));
  EXPECT_EQ(page->emailField()->lineEdit()->text(), "taken@example.com");
  EXPECT_TRUE(moves.empty());
}

TEST_F(SignUpFlowTest, ABackendFailureOnSignUpShowsItsToast) {
  for (const auto action : {local::FaultRule::Action::respond, local::FaultRule::Action::drop}) {
    auto* page = show<SignUpPage>();
    fill(page, "Abebe", "Kebede", "0911", "abebe@example.com", "secret12", "secret12");
    // Armed after the form is filled and before it is sent. The fault is cleared below, so the
    // dropped connection is not mixed with a leftover 503.
    s.harness.failNext("/functions/v1/signup-with-otp", action, -1, 503);
    page->submit();
    settle();
    s.harness.backend().clearFaults();
    EXPECT_EQ(toastKind(), ToastKind::error);
    EXPECT_FALSE(toastText().isEmpty());
    EXPECT_TRUE(moves.empty());
    // The first name stands for the whole form: a failed sign-up must not empty it.
    EXPECT_EQ(page->firstNameField()->lineEdit()->text(), "Abebe");
  }
}

}  // namespace
}  // namespace tenvora::test
