/*
 * Renders the auth pages and sheets to images, once for each pairing of language and theme, and
 * fails if an image comes back null. It compares no pixels. A table pairs a name with a function
 * that builds the page, so that building waits until the language and theme of the current round
 * are set. With 11 entries, two languages and two themes, a full run makes 44 images.
 */
#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/pages/AcceptInvitePage.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/auth/presentation/pages/CreatePasswordPage.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/ForgotPasswordPage.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/pages/SignUpPage.h"
#include "tests/features/auth_pages/PageFixture.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {
namespace {

// The localized fixture matters here: the loops end in Amharic and dark, and its TearDown restores
// English and light even when the assertion stops the test halfway.
class RenderPages : public LocalizedPageTest {};

// Every page and sheet, light and dark, English and Amharic, as a phone-sized window.
TEST_F(RenderPages, EveryPageInBothThemesAndLanguages) {
  UserModel member;
  member.userId = "u1";
  member.firstName = "Kebede";
  member.email = "member@example.com";
  const std::vector<std::pair<QString, std::function<QWidget*()>>> pages{
      {"login",
       [&] {
         // False makes canPop answer no, so the login page is drawn as one with nothing to go back
         // to. The two appearance functions read the current locale and theme when called, so they
         // follow the loops below.
         AuthPageContext c = context(false);
         c.services.appearance.language = [] {
           return LocaleController::instance().locale() == AppLocale::am ? std::string("am") : std::string("en");
         };
         c.services.appearance.themeMode = [] { return theme().dark ? ThemeMode::dark : ThemeMode::light; };
         return new LoginPage(c);
       }},
      {"signup", [&] { return new SignUpPage(context()); }},
      {"email-verification",
       [&] {
         return new EmailVerificationPage(context(), {"abebe@example.com", "Abebe", false, std::nullopt});
       }},
      {"accept-invite", [&] { return new AcceptInvitePage(context()); }},
      {"create-password", [&] { return new CreatePasswordPage(context(), member); }},
      {"create-password-missing-user", [&] { return new CreatePasswordPage(context(), std::nullopt); }},
      {"forgot-password", [&] { return new ForgotPasswordPage(context()); }},
      {"reset-password", [&] { return new ResetPasswordPage(context(), "abebe@example.com"); }},
      {"sheet-change-email", [&] { return new ChangeEmailPage(context(), nullptr); }},
      {"sheet-verify-new-email", [&] { return new VerifyNewEmailPage(context(), nullptr, "moved@example.com"); }},
      {"sheet-change-password", [&] { return new ChangePasswordPage(context(), nullptr); }},
  };
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      for (const auto& [name, build] : pages) {
        // Owned here with no parent, so the page is destroyed at the end of this round, before the
        // next one is built.
        std::unique_ptr<QWidget> page(build());
        // Sheets take the height their content asks for, while full pages get the fixed 860.
        page->resize(420, name.startsWith("sheet") ? page->sizeHint().height() : 860);
        page->show();
        drainEvents();
        // The name carries page, theme and locale so that no two renders share one, for example
        // "login-dark-" followed by the locale's name. The locale text is passed with its length,
        // so it need not end in a null byte.
        const QString file = QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                            QString::fromUtf8(enumName(locale).data(),
                                                                              qsizetype(enumName(locale).size())));
        const QImage image = renderToPng(page.get(), file, pageBackgroundColor());
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // A toast left up by this page would otherwise carry over into the next round.
        dismissActiveToast();
      }
    }
  }
}

}  // namespace
}  // namespace tenvora::test
