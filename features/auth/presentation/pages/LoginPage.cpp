/*
 * Builds the sign-in form with a corner for theme and language, and handles two kinds of request:
 * the remembered credentials and the login itself. The first frame asks for saved credentials, and
 * their arrival fills both text controllers and ticks the box. submit() sends the controllers'
 * text together with the remember flag. The answers come back through onAuthState(), which chooses
 * its branch by the pending Waiting value. The corner is placed by hand over the form, so it has
 * to be moved again whenever the page or the selector changes size.
 */
#include "features/auth/presentation/pages/LoginPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/animated/AnimatedLogo.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/InitialFocus.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/text/TitleTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/AuthFields.h"
#include "features/auth/presentation/widgets/CompactTextButton.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "features/auth/presentation/widgets/TermsAgreementText.h"

namespace tenvora {
namespace {

// The application's logo (bundled with the application's own pictures).
constexpr auto kLogoPath = ":/tenvora/images/splash.svg";

// The logo, 200 wide, fitted whole.
class LogoPicture : public QWidget {
 public:
  explicit LogoPicture(QWidget* parent = nullptr) : QWidget(parent), logo_(QString::fromLatin1(kLogoPath)) {
    setAttribute(Qt::WA_TranslucentBackground);
  }
  QSize sizeHint() const override {
    const QSize size = logo_.isValid() ? logo_.defaultSize() : QSize(200, 120);
    // Keeps the picture's proportions at a width of 200: a default size of 400 by 100 gives a
    // height of 50. An unreadable picture takes 200 by 120 and so reserves 120. The inner max
    // prevents a division by zero, the outer one a height of zero.
    return {200, std::max(1, 200 * size.height() / std::max(1, size.width()))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!logo_.isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSizeF size = logo_.defaultSize();
    // Scales to the largest size that fits and centres the rest: a 200 by 100 picture in a 200 by
    // 140 widget is drawn 20 below the top.
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    logo_.render(&p, QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()));
  }

 private:
  mutable QSvgRenderer logo_;
};

QWidget* gap(int height) {
  auto* spacer = new QWidget;
  spacer->setFixedHeight(height);
  return spacer;
}

UiIcon themeIcon(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return icons::lightMode();
    case ThemeMode::dark: return icons::darkMode();
    case ThemeMode::system: break;
  }
  // Reached for system, and for a value outside the enum, so the function has an icon to return in
  // either case.
  return icons::systemMode();
}

// The enum's own name serves as the translation key, so renaming a ThemeMode value also needs a
// matching text. The length is passed along, so the name need not end in a zero byte.
QString themeKey(ThemeMode mode) { return QString::fromUtf8(enumName(mode).data(), int(enumName(mode).size())); }

// The theme selector's width: 136 holds the English "System" beside its icon, the gaps and the
// arrow; a longer name in the language shown widens it by the difference.
int themeSelectorWidth() {
  // Must be the font that themeRow() gives the name, or the measured width would not match what is
  // drawn.
  const QFontMetrics metrics(appFont(13, 600));
  int widest = 0;
  for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
    widest = std::max(widest, metrics.horizontalAdvance(uiText(themeKey(mode))));
  // Taking "System" out of 136 leaves the fixed parts; the widest name and 2 spare pixels are
  // added back. If "System" measures 46 and the widest name 60, the result is 136 - 46 + 60 + 2 =
  // 152. With a widest name of 40 the sum is 132, and 136 is kept.
  return std::max(136, 136 - metrics.horizontalAdvance(QStringLiteral("System")) + widest + 2);
}

QWidget* themeRow(ThemeMode mode) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 4, 0);
  layout->setSpacing(6);
  // The colour is handed over as a function rather than a value, so it can be read anew after a
  // theme change.
  layout->addWidget(new IconView(themeIcon(mode), 18, [] { return theme().primary; }));
  auto* name = new TextView({}, appFont(13, 600), [] { return theme().onSurface; });
  name->setTextKey(themeKey(mode));
  // A name too long for the row is shortened instead of pushing the selector wider.
  name->setElided(true);
  layout->addWidget(name, 1);
  return row;
}

}  // namespace

LoginPage::LoginPage(AuthPageContext context, QWidget* parent) : AuthPage(std::move(context), parent) {
  auto* logo = new AnimatedLogo(new LogoPicture);

  auto* titleBlock = new QWidget;
  auto* titleColumn = new QVBoxLayout(titleBlock);
  titleColumn->setContentsMargins(0, 0, 0, 0);
  titleColumn->setSpacing(0);
  auto* appName = new TextView({}, appFont(36, 700), [] { return theme().primary; });
  appName->setTextKey("appName");
  appName->setAlignment(Qt::AlignHCenter);
  auto* appSubtitle = new TextView({}, appFont(18, 600), [] { return withOpacity(theme().onSurface, 0.8); });
  appSubtitle->setTextKey("appSubtitle");
  appSubtitle->setAlignment(Qt::AlignHCenter);
  auto* welcome = new BoldTitleText({});
  welcome->setTextKey("welcomeBack");
  titleColumn->addWidget(appName);
  titleColumn->addWidget(appSubtitle);
  titleColumn->addSpacing(8);
  titleColumn->addWidget(welcome);

  email_ = textInput({.controller = &emailText_,
                      .hintKey = "enterEmail",
                      .icon = icons::mail(),
                      .rule = emailRule("emailRequiredError", "emailInvalidError"),
                      .keyboard = Qt::ImhEmailCharactersOnly});
  auto* emailWrapper = new AnimatedFieldWrapper(captioned("email", email_), "email-field");
  password_ = new PasswordInput(&passwordText_, "enterPassword",
                                minLengthRule(6, "passwordRequiredError", "passwordLengthError"));

  auto* rememberRow = new QWidget;
  auto* rememberLayout = new QHBoxLayout(rememberRow);
  rememberLayout->setContentsMargins(0, 0, 0, 0);
  remember_ = new QCheckBox;
  // The box is the source of the flag when the user clicks; setRememberMe() covers changes made by
  // code.
  connect(remember_, &QCheckBox::toggled, this, [this](bool on) { rememberMe_ = on; });
  auto* rememberText = new TextView({}, appFont(13, 500), [] { return theme().onSurface; });
  rememberText->setTextKey("rememberMe");
  forget_ = new CompactTextButton(
      {.textKey = "forget", .onPressed = [this] { forgetCredentials(); }, .fontSize = 13, .underline = true});
  rememberLayout->addWidget(remember_);
  rememberLayout->addWidget(rememberText);
  rememberLayout->addStretch(1);
  rememberLayout->addWidget(forget_);
  // Connected only after forget_ exists, because refreshForget() uses it without a null check.
  connect(&emailText_, &TextController::textChanged, this, &LoginPage::refreshForget);
  connect(&passwordText_, &TextController::textChanged, this, &LoginPage::refreshForget);

  auto* linkRow = new QWidget;
  auto* linkLayout = new QHBoxLayout(linkRow);
  linkLayout->setContentsMargins(0, 0, 0, 0);
  linkLayout->addWidget(new CompactTextButton(
      {.textKey = "acceptInvite", .onPressed = [this] { nav().push("/accept-invite", {}); }, .underline = true}));
  linkLayout->addStretch(1);
  linkLayout->addWidget(new CompactTextButton(
      {.textKey = "forgotPassword", .onPressed = [this] { nav().push("/forgot-password", {}); }, .elide = true}));

  signIn_ = new CraftedButton({.label = UiString("signIn"),
                               .onPressed = [this] { submit(); },
                               .backgroundColor = [] { return theme().primary; },
                               .labelColor = [] { return theme().onPrimary; },
                               .spinnerColor = [] { return theme().onPrimary; },
                               .height = 36,
                               .fullWidth = true});
  signIn_->labelView()->setTextKey("signIn");
  setPrimaryAction(signIn_);

  auto* signUpRow = new QWidget;
  auto* signUpLayout = new QHBoxLayout(signUpRow);
  signUpLayout->setContentsMargins(0, 0, 0, 0);
  signUpLayout->setSpacing(4);
  auto* question = new TextView({}, appFont(13, 500), [] { return withOpacity(theme().onSurface, 0.8); });
  question->setTextKey("dontHaveAnAccount");
  signUpLayout->addStretch(1);
  signUpLayout->addWidget(question);
  signUpLayout->addWidget(new CompactTextButton(
      {.textKey = "signUp", .onPressed = [this] { nav().push("/signup", {}); }, .fontSize = 13, .fontWeight = 700}));
  signUpLayout->addStretch(1);

  auto* terms = new TermsAgreementText(TermsAgreementText::kDefaultKey,
                                       {{"termsOfService", [this] { nav().push("/terms-service", {}); }},
                                        {"privacyPolicy", [this] { nav().push("/privacy-policy", {}); }}});

  // Both gaps are zero because the spacing here is uneven and comes from the gap() widgets placed
  // between the fields.
  scaffold_ = new IllustratedFormScaffold(
      {.illustration = logo,
       .illustrationHeightFactor = 1.2,
       .titleView = titleBlock,
       .subtitleKey = "signInToContinue",
       .fields = {gap(4), emailWrapper, gap(8), captioned("password", password_), gap(8), rememberRow, gap(4), linkRow,
                  gap(6)},
       .actions = {signIn_, signUpRow, terms},
       .sectionGap = 0,
       .fieldGap = 0,
       .showBack = AuthPage::context().canPop,
       .onBack = [this] { nav().pop(); }},
      this);
  setBody(scaffold_);
  setInitialFocus(this, email_->lineEdit());

  // corner_ stays null until buildCorner() returns, which is why code that may run earlier tests
  // it first.
  corner_ = buildCorner();
  // Sets the starting state: with both fields still empty the forget button is hidden.
  refreshForget();
}

QWidget* LoginPage::buildCorner() {
  // The handlers below capture a by value, so they hold their own copy of the controls and not a
  // reference into the page. Each control is optional and is tested before it is called.
  const AppearanceControls& a = context().services.appearance;
  auto* corner = new QWidget(this);
  auto* row = new QHBoxLayout(corner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Without a way to read the theme mode, the selector starts on system.
  const ThemeMode current = a.themeMode ? a.themeMode() : ThemeMode::system;
  auto* selector = new AppDropdown<ThemeMode>(
      {.items = {ThemeMode::system, ThemeMode::light, ThemeMode::dark},
       .value = current,
       .onChanged =
           [a](const std::optional<ThemeMode>& mode) {
             if (mode && a.selectThemeMode) a.selectThemeMode(*mode);
           },
       .itemBuilder = [](const std::optional<ThemeMode>& mode, bool, std::function<void()>) -> QWidget* {
         // An empty choice has no row of its own.
         return mode ? themeRow(*mode) : nullptr;
       },
       .look = {.width = 136, .borderRadius = CornerRadii::all(16)}},
      corner);
  // The callbacks registered below may be called after the page is gone; the QPointer then reads
  // as null and they leave the page alone.
  QPointer<LoginPage> self(this);
  applyOnTextRefresh(selector, [self, selector] {
    // The names change length with the language, so the width is measured again on a text refresh
    // and replaces the 136 given above.
    selector->setFixedSize(themeSelectorWidth(), 40);
    if (self && self->corner_) {
      self->corner_->adjustSize();
      // Keeps the right edge 8 pixels from the page's edge. With a selector of 136, a gap of 8 and
      // a button of 40, the corner is 184 wide, so on a page 400 wide it starts at 400 - 184 - 8 =
      // 208.
      self->corner_->move(self->width() - self->corner_->width() - 8, 8);
    }
  });
  themeSelector_ = selector;
  shownLanguage_ = a.language ? a.language() : "en";
  // The label names the language the button switches to, not the one shown: "en" gives the Amharic
  // label, anything else gives EN.
  language_ = new CraftedButton({.label = UiString::plain(shownLanguage_ == "en" ? QStringLiteral("አማ") : QStringLiteral("EN")),
                                 .onPressed = [a] {
                                   if (a.switchLanguage) a.switchLanguage();
                                 },
                                 .backgroundColor = [] { return theme().primary; },
                                 .labelColor = [] { return theme().onPrimary; },
                                 .fontWeight = 700,
                                 .height = 40,
                                 .padding = {0, 0, 0, 0},
                                 .radius = 20,
                                 .tooltip = QStringLiteral("Switch Language")},
                                corner);
  // A 40 by 40 square with a radius of 20 is drawn as a circle.
  language_->setFixedSize(40, 40);
  row->addWidget(selector);
  row->addWidget(language_);
  if (a.onChanged) {
    // The returned subscription is kept in settings_ so that it lives as long as the page.
    settings_ = a.onChanged([self] {
      if (self) self->refreshAppearance();
    });
  }
  corner->adjustSize();
  return corner;
}

void LoginPage::refreshAppearance() {
  const AppearanceControls& a = context().services.appearance;
  // The cast holds because buildCorner() stores exactly an AppDropdown<ThemeMode> here; another
  // selector type would need this line changed as well. Setting the value brings the selector in
  // line with a change made elsewhere.
  if (a.themeMode) static_cast<AppDropdown<ThemeMode>*>(themeSelector_)->setValue(a.themeMode());
  const std::string lang = a.language ? a.language() : "en";
  // The label is replaced only when the language really differs, since a theme change arrives
  // through the same callback.
  if (lang != shownLanguage_) {
    shownLanguage_ = lang;
    language_->setLabel(UiString::plain(lang == "en" ? QStringLiteral("አማ") : QStringLiteral("EN")));
  }
}

void LoginPage::resizeEvent(QResizeEvent* e) {
  AuthPage::resizeEvent(e);
  // Null while the constructor is still building the form, and a resize can come before the corner
  // exists.
  if (corner_) {
    corner_->adjustSize();
    corner_->move(width() - corner_->width() - 8, 8);
    // The corner overlaps the body as a sibling widget, so it is lifted back on top to stay
    // visible and clickable.
    corner_->raise();
  }
}

void LoginPage::refreshForget() {
  // The button needs text in both fields, whether it was typed or loaded; emptying either one
  // hides it.
  forget_->setVisible(!emailText_.text().isEmpty() && !passwordText_.text().isEmpty());
}

void LoginPage::setRememberMe(bool value) {
  // QCheckBox emits toggled only on an actual change, so the flag is also set directly and both
  // agree even when the box already had this value.
  rememberMe_ = value;
  remember_->setChecked(value);
}

void LoginPage::onFirstFrame() {
  // The expired state is read and reported before the reset is requested, and the request for
  // saved credentials follows last.
  if (std::holds_alternative<AuthSessionExpired>(bloc().state())) {
    successToast(translate("sessionExpired"));
    bloc().add(AuthStateResetRequested{});
  }
  send(RememberedCredentialsRequested{}, Waiting::credentials);
}

void LoginPage::submit() {
  if (!readyToSubmit({email_, password_->field()})) return;
  // The address is trimmed, but the password is sent as typed because blanks may be part of it.
  send(LoginRequested{trimmedText(emailText_.text()), passwordText_.text().toStdString(), rememberMe_},
       Waiting::login);
}

void LoginPage::forgetCredentials() {
  // The fields are emptied at once, without waiting for the answer. Unticking the box matters too:
  // otherwise the next login would be sent with the remember flag still on.
  send(RememberedCredentialsClearRequested{}, Waiting::credentials);
  emailText_.clear();
  passwordText_.clear();
  setRememberMe(false);
}

void LoginPage::onAuthState(const AuthState& state) {
  // Loading and clearing share this Waiting value, so the type of the state tells which of the two
  // was answered.
  if (waiting() == Waiting::credentials) {
    if (const auto* loaded = std::get_if<RememberedCredentialsLoaded>(&state)) {
      // Loaded credentials end the wait silently, whereas a clear requested by the user is
      // confirmed with a message.
      stopWaiting();
      emailText_.setText(QString::fromStdString(loaded->email));
      passwordText_.setText(QString::fromStdString(loaded->password));
      // The box is ticked so that the next login keeps remembering what was just filled in.
      setRememberMe(true);
    } else if (std::holds_alternative<RememberedCredentialsCleared>(state)) {
      settleWithSuccess(QStringLiteral("Saved credentials forgotten"));
    }
    // Leaves here for other states as well, so the login branches below do not see them while
    // credentials are pending.
    return;
  }
  if (waiting() != Waiting::login) return;
  if (const auto* unverified = std::get_if<AuthEmailNotVerified>(&state)) {
    // A missing verification is a warning with a way forward, not an error. The route gets the
    // address but neither a password nor isPasswordReset, so the verification page falls back to
    // no password and false.
    settleWithWarning(QStringLiteral("Your account is not verified. Please check your email for the code."));
    nav().push("/email-verification",
               QVariantMap{{"email", QString::fromStdString(unverified->email)}, {"firstName", QString()}});
  } else if (const auto* error = std::get_if<AuthError>(&state)) {
    settleWithError(error->message);
  } else if (std::holds_alternative<AuthSuccess>(state)) {
    stopWaiting();
    nav().go("/home", {});
  }
}

}  // namespace tenvora
