/*
 * Runs whole account flows through the assembled application and a local backend: signing up,
 * resetting a password, accepting an invitation, changing address and password, remembering a
 * sign-in and opening links. AppFlows starts the application and brings it to the login page; the
 * fixtures derived from it only choose other harness options. A test acts on the current page,
 * waits for the next path and then fetches the new page, taking codes and links from the mails the
 * backend keeps. StartLinkFlows starts the application itself, because its link must exist before
 * that.
 */
#include <QCheckBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

#include <QScrollArea>

#include "app/home/HomeShell.h"
#include "app/providers/AppProviders.h"
#include "features/auth/domain/UserSession.h"
#include "app/links/SingleInstanceLinks.h"
#include "core/platform/SecureStoreMemory.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/auth/presentation/pages/AcceptInvitePage.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/auth/presentation/pages/CreatePasswordPage.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/ForgotPasswordPage.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/pages/SignUpPage.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CodeEntry.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/settings/presentation/pages/SettingsPage.h"
#include "tests/features/auth_pages/PageFixture.h"
#include "tests/support/AppHarness.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {
namespace {

// Links as the platform would hand them: one at start, more while running.
class ScriptedLinks final : public IncomingLinkSource {
 public:
  Subscription listen(std::function<void(const std::string&)> onLink) override { return links.subscribe(onLink); }
  std::optional<std::string> initialLink() override { return start; }
  // Read when the application asks for its first link, so a test sets it before app.start().
  std::optional<std::string> start;
  Broadcast<std::string> links;
};

// Finds a link by its translated label, so the tests hold in whatever language is active. Gives
// null when the page has no such link.
CompactTextButton* linkNamed(QWidget* page, const QString& key) {
  for (auto* b : page->findChildren<CompactTextButton*>())
    if (b->label()->text() == translate(key)) return b;
  return nullptr;
}

// The application signed out on its login page.
class AppFlows : public ::testing::Test {
 protected:
  // The harness takes its options when it is built, so a derived fixture has to pass them through
  // this constructor and cannot set them in SetUp.
  explicit AppFlows(AppHarness::Options options = {}) : app(std::move(options)) {}
  void SetUp() override {
    ASSERT_TRUE(app.start());
    app.passSplash();
    ASSERT_TRUE(app.settle());
  }
  // The active toast is reached through a free function and not through app, so one left open
  // could be taken for an answer in the next test.
  void TearDown() override { dismissActiveToast(); }
  // The guard re-checks the session after every account-flow answer; a form is sent again after it.
  void waitForSessionCheck() {
    // The result is not checked here; if the state does not arrive, the checks that follow in the
    // test fail.
    app.waitFor([&] { return std::holds_alternative<AuthSuccess>(app.authBloc()->state()); });
    app.settle();
  }
  // Waits for the path first and then for the page to settle, so that its fields can be used right
  // after. False means that one of the two did not happen in time.
  bool arrivesAt(const std::string& path) {
    return app.waitFor([&] { return app.path() == path; }) && app.settle();
  }
  std::string invite(const std::string& email) {
    // A separate client sends the invitation, so the application under test stays signed out or
    // keeps its own user.
    auto owner = app.backend().makeClient();
    EXPECT_TRUE(runTask(owner->signInWithPassword(app.landlord().email, app.landlord().password)).ok());
    const auto r = runTask(owner->invokeFunction(
        "invite-user", {{"email", email}, {"firstName", "Kebede"}, {"lastName", "T"}, {"role", "manager"}}));
    EXPECT_TRUE(r.ok() && r.value().status == 200);
    // Takes everything from the scheme up to the next white space, so the link must stand in the
    // mail without a space inside it.
    static const QRegularExpression link(QStringLiteral("tenvora://\\S+"));
    const auto body = QString::fromStdString(app.backend().backend().lastMailBodyFor(email).value_or(""));
    // Without a mail or a match this gives an empty string, which a caller that needs the link has
    // to check.
    return link.match(body).captured().toStdString();
  }
  std::string codeFor(const std::string& email) { return app.backend().backend().lastCodeFor(email).value_or(""); }
  // Fills in and sends the create-password page. ASSERT leaves only this function when it fails,
  // so the test goes on and fails at its next wait.
  void createPassword(const std::string& password) {
    auto* create = app.page<CreatePasswordPage>();
    ASSERT_NE(create, nullptr);
    // The page has a form of its own for a missing user; here it must have received the invited
    // account's record.
    ASSERT_FALSE(create->showsMissingUser());
    type(create->newPasswordInput()->field(), QString::fromStdString(password));
    type(create->confirmInput()->field(), QString::fromStdString(password));
    create->submit();
  }

  AppHarness app;
};

TEST_F(AppFlows, SignsUpConfirmsTheMailedCodeAndArrivesHome) {
  ASSERT_EQ(app.path(), "/login");
  linkNamed(app.page<LoginPage>(), "signUp")->click();
  ASSERT_TRUE(arrivesAt("/signup"));
  // Pages are fetched after the arrival, because the page of the former path may be gone by then.
  auto* signUp = app.page<SignUpPage>();
  ASSERT_NE(signUp, nullptr);
  type(signUp->firstNameField(), "Abebe");
  type(signUp->lastNameField(), "Kebede");
  type(signUp->phoneField(), "0911223344");
  type(signUp->emailField(), "abebe@example.com");
  type(signUp->passwordInput()->field(), "secret12");
  type(signUp->confirmInput()->field(), "secret12");
  signUp->submit();
  ASSERT_TRUE(arrivesAt("/email-verification"));
  auto* code = app.page<EmailVerificationPage>();
  ASSERT_NE(code, nullptr);
  // Entering the whole code sends it, so the test goes straight on to wait for the next page.
  code->codeEntry()->insertText(QString::fromStdString(codeFor("abebe@example.com")));
  ASSERT_TRUE(arrivesAt("/home"));
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(app.authBloc()->state()));
}

TEST_F(AppFlows, ForgotPasswordCodeResetThenSignInWithTheNewPassword) {
  linkNamed(app.page<LoginPage>(), "forgotPassword")->click();
  ASSERT_TRUE(arrivesAt("/forgot-password"));
  type(app.page<ForgotPasswordPage>()->emailField(), QString::fromStdString(app.landlord().email));
  app.page<ForgotPasswordPage>()->submit();
  ASSERT_TRUE(arrivesAt("/email-verification"));
  app.page<EmailVerificationPage>()->codeEntry()->insertText(QString::fromStdString(codeFor(app.landlord().email)));
  // The same verification page serves several flows: after a sign-up it leads to "/home", here to
  // "/reset-password" and for an invited member to "/create-password".
  ASSERT_TRUE(arrivesAt("/reset-password"));
  auto* reset = app.page<ResetPasswordPage>();
  type(reset->newPasswordInput()->field(), "brand-new1");
  type(reset->confirmInput()->field(), "brand-new1");
  reset->submit();
  ASSERT_TRUE(arrivesAt("/login"));
  // The login page is fetched anew, as the one from the start of the test belongs to an earlier
  // visit.
  auto* login = app.page<LoginPage>();
  type(login->emailField(), QString::fromStdString(app.landlord().email));
  type(login->passwordInput()->field(), "brand-new1");
  login->submit();
  EXPECT_TRUE(arrivesAt("/home"));
}

TEST_F(AppFlows, AnInvitedMemberAcceptsByAddressAndArrivesHome) {
  // The link is not used: the member types the address and proves it with the mailed code.
  invite("member@example.com");
  linkNamed(app.page<LoginPage>(), "acceptInvite")->click();
  ASSERT_TRUE(arrivesAt("/accept-invite"));
  type(app.page<AcceptInvitePage>()->emailField(), "member@example.com");
  app.page<AcceptInvitePage>()->submit();
  ASSERT_TRUE(arrivesAt("/email-verification"));
  app.page<EmailVerificationPage>()->codeEntry()->insertText(QString::fromStdString(codeFor("member@example.com")));
  ASSERT_TRUE(arrivesAt("/create-password"));
  createPassword("staff-pass1");
  ASSERT_TRUE(arrivesAt("/home"));
  // The role was set in the invitation and must survive the code and the password step.
  EXPECT_EQ(std::get<AuthSuccess>(app.authBloc()->state()).user.role, UserRole::manager);
}

// Changes the address and then the password in one session. The order matters: the last sign-in
// uses the new address with the new password and so proves both changes.
TEST_F(AppFlows, ChangesEmailAndPasswordFromTheAccountMenu) {
  auto* login = app.page<LoginPage>();
  type(login->emailField(), QString::fromStdString(app.landlord().email));
  type(login->passwordInput()->field(), QString::fromStdString(app.landlord().password));
  login->submit();
  ASSERT_TRUE(arrivesAt("/home"));
  auto* shell = app.find<HomeShell>();
  ASSERT_NE(shell, nullptr);
  // Page 4 of the shell is the settings page, as the cast below confirms.
  shell->selectPage(4);
  app.settle();

  // The settings tab's account rows open the sheets.
  auto* settings = dynamic_cast<SettingsPage*>(shell->page(4));
  ASSERT_NE(settings, nullptr);
  settings->selectCategory(SettingsCategory::accountSettings);  // the wide window shows one category
  app.settle();
  // A user update (the realtime row, the session check) can arrive while scrolling and rebuild the
  // rows: the tile is taken only once it outlived the delivery.
  auto rowSurface = [settings](const char* key) -> QWidget* {
    for (int attempt = 0; attempt < 10; ++attempt) {
      // The QPointer turns null if the tile is deleted while events run, where a plain pointer
      // would dangle.
      QPointer<AppListTile> tile = dynamic_cast<AppListTile*>(settings->row(key));
      if (!tile) return nullptr;
      // Climbs to the nearest scroll area and brings the tile into view, since a click at a place
      // outside the visible part would miss it.
      for (QWidget* p = tile->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
          area->ensureWidgetVisible(tile);
          break;
        }
      drainEvents();
      // The tile must still exist and still be the one the page gives for this key; otherwise the
      // next of ten attempts starts with the new tile.
      if (tile && dynamic_cast<AppListTile*>(settings->row(key)) == tile.data()) return tile->surface();
    }
    return nullptr;
  };

  // E-mail: a taken address fails first, then the code sent to the new one.
  app.backend().landlord("taken@example.com");
  QWidget* emailRow = rowSurface("changeEmail");
  ASSERT_NE(emailRow, nullptr);
  // The click goes to the tile's inner surface, which rowSurface() returned, and not to the tile
  // itself.
  QTest::mouseClick(emailRow, Qt::LeftButton);
  drainEvents();

  auto* change = ModalRoute::topmost() ? ModalRoute::topmost()->findChild<ChangeEmailPage*>() : nullptr;
  ASSERT_NE(change, nullptr);
  type(change->emailField(), "taken@example.com");
  type(change->passwordInput()->field(), QString::fromStdString(app.landlord().password));
  dismissActiveToast();  // a toast of the sign-in must not stand for the answer
  change->submit();
  ASSERT_TRUE(app.waitFor([] { return activeToast() != nullptr; }));
  EXPECT_EQ(activeToast()->kind(), ToastKind::error);
  waitForSessionCheck();
  // The failed attempt left the sheet open, so the same page pointer is still good and only the
  // address has to be replaced.
  retype(change->emailField(), "moved@example.com");
  change->submit();
  // Waits for the page and not just for a route, because a route is already open with the first
  // page in it.
  ASSERT_TRUE(app.waitFor([] {
    return ModalRoute::topmost() && ModalRoute::topmost()->findChild<VerifyNewEmailPage*>();
  }));
  auto* verify = ModalRoute::topmost()->findChild<VerifyNewEmailPage*>();
  waitForSessionCheck();
  verify->codeEntry()->insertText(QString::fromStdString(codeFor("moved@example.com")));
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), "Email successfully updated!");
  waitForSessionCheck();
  EXPECT_EQ(app.path(), "/home");
  // The account menu shows the new address without a restart, and the session holds it.
  const auto showsAddress = [shell](const QString& address) {
    // Hidden texts are skipped, so a label that is no longer shown cannot count for either
    // address.
    for (TextView* t : shell->page(4)->findChildren<TextView*>())
      if (t->isVisible() && t->text() == address) return true;
    return false;
  };
  EXPECT_TRUE(app.waitFor([&] { return showsAddress("moved@example.com"); }));
  // The harness's landlord record keeps the address from the start, so this asks whether the old
  // one has gone from the page.
  EXPECT_FALSE(showsAddress(QString::fromStdString(app.landlord().email)));
  EXPECT_EQ(app.providers().userSession()->user()->email, "moved@example.com");

  // Password: a wrong current one fails and keeps the sheet; the right one closes it.
  QWidget* passwordRow = rowSurface("changePassword");
  ASSERT_NE(passwordRow, nullptr);
  QTest::mouseClick(passwordRow, Qt::LeftButton);
  drainEvents();
  auto* password = ModalRoute::topmost() ? ModalRoute::topmost()->findChild<ChangePasswordPage*>() : nullptr;
  ASSERT_NE(password, nullptr);
  type(password->currentInput()->field(), "not-it");
  type(password->newPasswordInput()->field(), "changed-1");
  type(password->confirmInput()->field(), "changed-1");
  // The toast about the new address may still be open. It would end the wait below at once, and
  // its title would be compared instead of the answer.
  dismissActiveToast();
  password->submit();
  ASSERT_TRUE(app.waitFor([] { return activeToast() != nullptr; }));
  EXPECT_EQ(activeToast()->title(), "Exception: The current password you entered is incorrect.");
  EXPECT_NE(ModalRoute::topmost(), nullptr);
  waitForSessionCheck();
  EXPECT_EQ(app.path(), "/home");  // still signed in
  // The new password and its confirmation are still in the sheet, so only the wrong field is typed
  // again.
  retype(password->currentInput()->field(), QString::fromStdString(app.landlord().password));
  password->submit();
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  // A client without a session signs in with both new values, so nothing kept in the application
  // can make this pass.
  auto client = app.backend().makeClient();
  EXPECT_TRUE(runTask(client->signInWithPassword("moved@example.com", "changed-1")).ok());
}

// The same application on a keychain-backed store, which the test of the remembered sign-in runs
// on.
class KeychainFlows : public AppFlows {
 protected:
  KeychainFlows() : AppFlows(AppHarness::Options{.keychainBacked = true}) {}
};

TEST_F(KeychainFlows, RemembersTheSignInAcrossASignOut) {
  auto* login = app.page<LoginPage>();
  type(login->emailField(), QString::fromStdString(app.landlord().email));
  type(login->passwordInput()->field(), QString::fromStdString(app.landlord().password));
  login->rememberBox()->setChecked(true);
  login->submit();
  ASSERT_TRUE(arrivesAt("/home"));
  app.authBloc()->add(LogoutRequested{});
  ASSERT_TRUE(arrivesAt("/login"));
  // The sign-out brought up another login page, so the pointer from before it must not be used.
  login = app.page<LoginPage>();
  // The remembered values are filled in some time after the page appears; once the box is checked
  // the fields are read.
  ASSERT_TRUE(app.waitFor([&] { return login->rememberBox()->isChecked(); }));
  EXPECT_EQ(login->emailField()->lineEdit()->text().toStdString(), app.landlord().email);
  EXPECT_EQ(login->passwordInput()->field()->lineEdit()->text().toStdString(), app.landlord().password);
}

// A link given at start opens the password page of the invited account, then home.
class StartLinkFlows : public ::testing::Test {
 protected:
  // Declared before app, whose initialiser copies this pointer: members are built in the order of
  // their declaration.
  std::shared_ptr<ScriptedLinks> links = std::make_shared<ScriptedLinks>();
  AppHarness app{AppHarness::Options{.links = links}};
};

TEST_F(StartLinkFlows, AStartLinkOpensCreatePasswordThenHome) {
  // The backend can be used before app.start(), so the invitation is sent and its link stored
  // before the application asks for it.
  auto owner = app.backend().makeClient();
  ASSERT_TRUE(runTask(owner->signInWithPassword(app.landlord().email, app.landlord().password)).ok());
  ASSERT_TRUE(runTask(owner->invokeFunction("invite-user", {{"email", "linked@example.com"},
                                                            {"firstName", "Lidya"},
                                                            {"lastName", "K"},
                                                            {"role", "assistant"}}))
                  .ok());
  static const QRegularExpression pattern(QStringLiteral("tenvora://\\S+"));
  links->start = pattern.match(QString::fromStdString(app.backend().backend().lastMailBodyFor("linked@example.com").value_or("")))
                     .captured()
                     .toStdString();
  // start holds a value even when the mail had no link, so the text itself is checked for being
  // empty.
  ASSERT_FALSE(links->start->empty());
  ASSERT_TRUE(app.start());
  // The login page is not visited by the test: the link alone has to lead from the start to the
  // password page.
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/create-password"; }));
  app.settle();
  auto* create = app.page<CreatePasswordPage>();
  ASSERT_NE(create, nullptr);
  ASSERT_FALSE(create->showsMissingUser());
  type(create->newPasswordInput()->field(), "linked-pass");
  type(create->confirmInput()->field(), "linked-pass");
  create->submit();
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
  EXPECT_EQ(std::get<AuthSuccess>(app.authBloc()->state()).user.email, std::optional<std::string>("linked@example.com"));
}

// A second process of the built binary hands its link to the running one; a signed-in user is
// asked first.
class ForwardedLinkFlows : public AppFlows {
 protected:
  ForwardedLinkFlows() : AppFlows(optionsWithLinks()) {}
  // The product folder the second process is started on; its instance name is the test's.
  static QString productFolder() {
    // The process id keeps test processes that run side by side from sharing a folder and its
    // sockets.
    return QDir::tempPath() + "/tenvora-forward-" + QString::number(QCoreApplication::applicationPid());
  }
  // Runs before the members exist: the instance lives in the harness's options.
  static AppHarness::Options optionsWithLinks() {
    SingleInstanceLinks::Role role{};
    std::shared_ptr<SingleInstanceLinks> instance =
        SingleInstanceLinks::claim(SingleInstanceLinks::socketPaths(productFolder()), std::nullopt, role);
    return AppHarness::Options{.links = instance};
  }
  // Starts the real binary with the link as its argument and returns its exit code, or -1 if it
  // crashed. Both processes get their socket from the same product folder, which is how the second
  // one finds this instance.
  int runSecondProcess(const std::string& link) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the second process run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TENVORA_HOME", productFolder());
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TENVORA_APP_BINARY), {QString::fromStdString(link)});
    // The running instance answers on this event loop while the second process waits.
    app.waitFor([&] { return second.state() == QProcess::NotRunning; }, 15000);
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
  }
};

TEST_F(ForwardedLinkFlows, AForwardedLinkAsksTheSignedInUserFirst) {
  // The invitation is made while the application is still signed out; the landlord signs in to it
  // afterwards, so that there is a session to ask about.
  const std::string link = invite("forwarded@example.com");
  ASSERT_FALSE(link.empty());
  ASSERT_TRUE(app.signInAsLandlord());
  ASSERT_EQ(app.path(), "/home");

  // Garbage and a link of another kind are handed over and ignored.
  EXPECT_EQ(runSecondProcess("--garbage"), 0);
  EXPECT_EQ(runSecondProcess("tenvora://invite?type=other&refresh_token=x"), 0);
  app.settle();
  // Neither text may open the question or move the signed-in user to another page.
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  EXPECT_EQ(app.path(), "/home");
  EXPECT_EQ(runSecondProcess(link), 0);
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<AppDialog*>(); }));
  auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
  // The question names the account that would be signed out, so the landlord's address must appear
  // and not the invitee's.
  EXPECT_TRUE(dialog->messageView()->text().contains(QString::fromStdString(app.landlord().email)));
  // Confirming ends the landlord's session and goes on with the held link, so the next page is the
  // invitee's password page and not the login page.
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/create-password"; }, 15000));
  app.settle();
  createPassword("forward-pass");
  ASSERT_TRUE(arrivesAt("/home"));
  // The session at the end belongs to the invited account, although the flow began with the
  // landlord signed in.
  EXPECT_EQ(std::get<AuthSuccess>(app.authBloc()->state()).user.email,
            std::optional<std::string>("forwarded@example.com"));
}

}  // namespace
}  // namespace tenvora::test
