#include "features/settings/presentation/pages/SettingsPage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/format/BottomPadding.h"
#include "core/calendar/format/WidthClasses.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/ToggleSwitch.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/DialogCard.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/LocalizationMenus.h"
#include "features/settings/presentation/pages/SettingsControls.h"
#include "features/settings/presentation/pages/SettingsProfileCard.h"
#include "features/settings/presentation/pages/SettingsSections.h"

namespace tenvora {
namespace {

constexpr int kListPadding = 16;
constexpr int kBottomRoom = 118;
constexpr int kLeftPaneWidth = 280;

}  // namespace

SettingsPage::SettingsPage(SettingsPageDeps deps, bool pushed, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), pushed_(pushed) {
  ensureAuthAssets();
  ensureControlAssets();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new TextView({}, appFont(18, 600), [] { return theme().appBarTitle.isValid() ? theme().appBarTitle : theme().onSurface; });
  title->setTextKey("settings");
  appBar_ = new MainAppBar({.title = UiString("settings"), .titleView = title, .titleIcon = icons::settings(),
                            .showMenuButton = false, .isFirst = !pushed_});
  column->addWidget(appBar_);
  stack_ = new QStackedWidget;
  column->addWidget(stack_, 1);

  signingOut_ = new QWidget;
  auto* wait = new QVBoxLayout(signingOut_);
  wait->addStretch(1);
  wait->addWidget(new LoadingAnimation(140), 0, Qt::AlignHCenter);
  wait->addSpacing(16);
  auto* waitText = new TextView({}, appFont(16, 600), [] { return theme().onSurface; });
  waitText->setTextKey("signingOut");
  waitText->setAlignment(Qt::AlignCenter);
  wait->addWidget(waitText, 0, Qt::AlignHCenter);
  wait->addStretch(1);
  stack_->addWidget(signingOut_);

  if (auto settings = deps_.settings ? deps_.settings() : nullptr) {
    shown_ = settings->state().settings;
    QPointer<SettingsPage> self(this);
    settingsSubscription_ = settings->listen([self](const SettingsState& s) {
      if (self) self->onSettings(s);
    });
  }
  if (auto auth = deps_.auth ? deps_.auth() : nullptr) {
    QPointer<SettingsPage> self(this);
    authSubscription_ = auth->listen([self](const AuthState& s) {
      if (self) self->onAuthState(s);
    });
    onAuthState(auth->state());
  }
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), pageBackgroundColor());
}

bool SettingsPage::showsSigningOut() const { return stack_->currentWidget() == signingOut_; }

bool SettingsPage::useTwoPanes() const {
  const QWidget* w = window();
  return (w ? w->width() : width()) >= kMediumScreenMinWidth;
}

void SettingsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleLayoutCheck();
}

void SettingsPage::showEvent(QShowEvent*) { scheduleLayoutCheck(); }

// Resize and show events can arrive while the stack switches pages; the switch is redone afterwards.
void SettingsPage::scheduleLayoutCheck() {
  if (layoutCheckPending_) return;
  layoutCheckPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutCheckPending_ = false;
    if (built_ && useTwoPanes() != twoPanes_) rebuild();
  });
}

void SettingsPage::onAuthState(const AuthState& state) {
  const auto* success = std::get_if<AuthSuccess>(&state);
  if (!success) {
    stack_->setCurrentWidget(signingOut_);
    return;
  }
  if (!built_ || !user_ || !(*user_ == success->user)) {
    user_ = success->user;
    rebuild();
  }
  stack_->setCurrentWidget(content_);
  stack_->setUpdatesEnabled(true);
}

void SettingsPage::onSettings(const SettingsState& state) {
  const Settings previous = shown_;
  shown_ = state.settings;
  refreshControls(previous, shown_, false);
}

void SettingsPage::selectCategory(SettingsCategory category) {
  state_.selectedCategory = category;
  if (twoPanes_) rebuild();
}

void SettingsPage::rebuild() {
  if (!user_) return;
  rows_.clear();
  tiles_.clear();
  signOut_ = nullptr;
  editProfile_ = nullptr;
  rightPane_ = nullptr;
  twoPanes_ = useTwoPanes();
  QWidget* next = twoPanes_ ? buildWide() : buildNarrow();
  const bool wasShown = content_ && stack_->currentWidget() == content_;
  if (content_) {
    stack_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = next;
  stack_->addWidget(content_);
  if (wasShown || built_ == false) stack_->setCurrentWidget(content_);
  stack_->setUpdatesEnabled(true);
  built_ = true;
}

QWidget* SettingsPage::buildNarrow() {
  auto* scroll = settingsScroll();
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  auto* column = settingsColumnOn(list, {kListPadding, 8, kListPadding, 0}, 8);
  column->addWidget(buildProfileCard());
  for (SettingsCategory category : kSettingsCategories) column->addWidget(settingsSectionCard(category, buildRows(category)));
  column->addWidget(buildSignOutButton());
  column->addSpacing(kBottomRoom + int(systemNavPadding(0)));
  column->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

QWidget* SettingsPage::buildWide() {
  auto* panes = new QWidget;
  auto* row = new QHBoxLayout(panes);
  row->setContentsMargins(kListPadding, 8, kListPadding, 8);
  row->setSpacing(16);

  auto* left = settingsSurfaceCard(24);
  left->setBorder([] { return theme().divider; });
  left->setFixedWidth(kLeftPaneWidth);
  auto* leftColumn = settingsColumnOn(left, {8, 8, 8, 8}, 6);
  leftColumn->addWidget(buildProfileCard());
  for (SettingsCategory category : kSettingsCategories) {
    auto* tile = settingsCategoryTile(category, category == state_.selectedCategory,
                                      [this, category] { selectCategory(category); });
    tiles_.emplace_back(category, tile);
    leftColumn->addWidget(tile);
  }
  leftColumn->addStretch(1);
  leftColumn->addWidget(settingsDivider(0));
  leftColumn->addWidget(buildSignOutButton());
  row->addWidget(left);

  auto* scroll = settingsScroll();
  auto* right = settingsSectionPane(state_.selectedCategory, buildRows(state_.selectedCategory));
  scroll->setWidget(right);
  rightPane_ = right;
  row->addWidget(scroll, 1);
  return panes;
}

QWidget* SettingsPage::buildProfileCard() {
  auto* card = new SettingsProfileCard(*user_, [this] {
    if (deps_.openPersonalInfo) deps_.openPersonalInfo(this);
  });
  editProfile_ = card->editButton();
  return card;
}

CraftedButton* SettingsPage::buildSignOutButton() {
  signOut_ = new CraftedButton({.label = UiString("signOut"),
                                .onPressed = [this] { (void)confirmSignOut(); },
                                .icon = icons::logout(),
                                .iconColor = [] { return theme().primary; },
                                .iconSize = 18,
                                .backgroundColor = [] { return withOpacity(theme().primary, 0.1); },
                                .labelColor = [] { return theme().primary; },
                                .height = 36,
                                .fullWidth = true,
                                .radius = 12});
  return signOut_;
}

QWidget* SettingsPage::makeRow(const QString& key, const UiIcon& icon, QWidget* control, std::function<void()> onTap) {
  auto* title = new TextView({}, appFont(14, 600), [] { return theme().onSurface; });
  title->setTextKey(key);
  auto* slot = new QWidget;
  auto* slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  QWidget* trailing = control;
  if (!trailing) {
    trailing = new IconView(icons::chevronRight(), 20, [] { return theme().hint; });
  }
  slotLayout->addWidget(trailing);
  auto* tile = new AppListTile({.padding = {8, 6, 8, 6},
                                .backgroundColor = [] { return QColor(Qt::transparent); },
                                .leading = settingsTintedIcon(icon, 20, 36, 12),
                                .title = title,
                                .trailing = slot,
                                .onTap = std::move(onTap)});
  rows_.push_back({key, tile, control, slot});
  return tile;
}

std::vector<QWidget*> SettingsPage::buildRows(SettingsCategory category) {
  std::vector<QWidget*> out;
  auto chevron = [&](const QString& key, const UiIcon& icon, std::function<void()> onTap) {
    out.push_back(makeRow(key, icon, nullptr, std::move(onTap)));
  };
  switch (category) {
    case SettingsCategory::appPreferences:
      out.push_back(makeRow("theme", icons::lightMode(), makeControl("theme"), {}));
      out.push_back(makeRow("notifications", icons::notifications(), makeControl("notifications"), {}));
      break;
    case SettingsCategory::localizations:
      out.push_back(makeRow("language", icons::message(), makeControl("language"), [this] {
        if (auto s = deps_.settings()) s->add(ChangeLanguage{s->state().settings.preferredLanguage == "en" ? "am" : "en"});
      }));
      out.push_back(makeRow("country", icons::home(), makeControl("country"), {}));
      out.push_back(makeRow("currency", icons::payments(), makeControl("currency"), {}));
      out.push_back(makeRow("exchangeCurrency", icons::payments(), makeControl("exchangeCurrency"), {}));
      out.push_back(makeRow("calendar", icons::calendar(), makeControl("calendar"), [this] {
        if (auto s = deps_.settings()) s->add(ToggleCalendarType{});
      }));
      break;
    case SettingsCategory::accountSettings:
      chevron("changeEmail", icons::mail(), [this] {
        if (deps_.openChangeEmail) deps_.openChangeEmail(this);
      });
      chevron("changePassword", icons::key(), [this] {
        if (deps_.openChangePassword) deps_.openChangePassword(this);
      });
      chevron("personalInfo", icons::person(), [this] {
        if (deps_.openPersonalInfo) deps_.openPersonalInfo(this);
      });
      chevron("termsOfService", icons::sheetTitle(), [this] {
        if (deps_.push) deps_.push("/terms-service");
      });
      chevron("privacyPolicy", icons::lock(), [this] {
        if (deps_.push) deps_.push("/privacy-policy");
      });
      break;
    case SettingsCategory::support:
      chevron("helpAndSupport", icons::message(), [this] {
        if (deps_.push) deps_.push("/help-support");
      });
      chevron("aboutApp", icons::info(), [this] {
        if (deps_.openAbout) deps_.openAbout(this);
      });
      break;
  }
  return out;
}

QWidget* SettingsPage::makeControl(const QString& key) {
  const Settings& s = shown_;
  if (key == "theme") return themeModeMenu(s.themeMode, 120, [this](ThemeMode m) { chooseTheme(m); });
  if (key == "notifications") {
    return new ToggleSwitch(s.notificationsEnabled, [this](bool on) { (void)toggleNotificationsFromSettings(on); });
  }
  if (key == "language") {
    return settingsPill(UiString::plain(languageName(s.preferredLanguage)));
  }
  if (key == "calendar") return settingsPill(calendarPillText(s.useEthiopianCalendar));
  if (key == "country") {
    return countryMenu(*deps_.countries, s.selectedCountryCode, [this](CountryInfo c) { (void)chooseCountry(std::move(c)); });
  }
  if (key == "currency") {
    return baseCurrencyMenu(*deps_.countries, s.selectedCountryCode, s.baseCurrencyCode,
                            [this](CurrencyInfo c) { (void)chooseCurrency(std::move(c)); });
  }
  if (key == "exchangeCurrency") {
    return exchangeCurrencyMenu(*deps_.countries, s.selectedCurrencyCode,
                                [this](CurrencyInfo c) { chooseExchangeCurrency(c); });
  }
  return nullptr;
}

void SettingsPage::refreshControls(const Settings& previous, const Settings& next, bool force) {
  for (Row& r : rows_) {
    bool redo = force;
    if (r.key == "theme") redo = true;
    else if (r.key == "notifications") redo = redo || previous.notificationsEnabled != next.notificationsEnabled;
    else if (r.key == "language") redo = redo || previous.preferredLanguage != next.preferredLanguage;
    else if (r.key == "country") redo = redo || previous.selectedCountryCode != next.selectedCountryCode;
    else if (r.key == "currency")
      redo = redo || previous.selectedCountryCode != next.selectedCountryCode ||
             previous.baseCurrencyCode != next.baseCurrencyCode;
    else if (r.key == "exchangeCurrency") redo = redo || previous.selectedCurrencyCode != next.selectedCurrencyCode;
    else if (r.key == "calendar") redo = redo || previous.useEthiopianCalendar != next.useEthiopianCalendar;
    else continue;
    if (!redo || !r.controlSlot) continue;
    if (r.key == "theme") {
      if (auto* menu = dynamic_cast<AppDropdown<ThemeMode>*>(r.control)) {
        menu->setValue(next.themeMode);
        continue;
      }
    }
    if (r.key == "notifications") {
      if (auto* sw = dynamic_cast<ToggleSwitch*>(r.control)) {
        sw->setChecked(next.notificationsEnabled);
        continue;
      }
    }
    QWidget* fresh = makeControl(r.key);
    if (r.control) {
      r.controlSlot->layout()->removeWidget(r.control);
      r.control->deleteLater();
    }
    r.control = fresh;
    r.controlSlot->layout()->addWidget(fresh);
  }
}

QWidget* SettingsPage::row(const QString& titleKey) const {
  for (const Row& r : rows_)
    if (r.key == titleKey) return r.row;
  return nullptr;
}

QWidget* SettingsPage::control(const QString& titleKey) const {
  for (const Row& r : rows_)
    if (r.key == titleKey) return r.control;
  return nullptr;
}

QWidget* SettingsPage::categoryTile(SettingsCategory category) const {
  for (const auto& [c, w] : tiles_)
    if (c == category) return w;
  return nullptr;
}

void SettingsPage::chooseTheme(ThemeMode mode) {
  if (auto s = deps_.settings()) s->add(ChangeThemeMode{mode});
}

QCoro::Task<> SettingsPage::toggleNotificationsFromSettings(bool enabled) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  QPointer<SettingsPage> self(this);
  settings->add(ToggleNotifications{});
  // Scheduling runs after the bloc's own and follows the setting in force when its turn comes.
  const bool scheduled = co_await settings->applyReminderSetting();
  (void)enabled;
  if (!self) co_return;
  if (scheduled) CraftedFlush::show(this, translate("notificationsEnabled"));
  else CraftedFlush::show(this, translate("notificationsDisabled"), {.isInfo = true});
}

QCoro::Task<std::optional<bool>> SettingsPage::askRecordsFollow() {
  QPointer<SettingsPage> self(this);
  // Primary: only the display currency changes, so stored amounts keep the currency they were entered in.
  QList<DialogAction> actions{
      {UiString("changeDisplayCurrencyOnly"), icons::payments(),
       [self] {
         if (self) closeTopRoute(self, QVariant(false));
       },
       true},
      {UiString("recordedAmountsInNewCurrency"), icons::account(),
       [self] {
         if (self) closeTopRoute(self, QVariant(true));
       },
       false}};
  auto* dialog = new AppDialog({.title = UiString("currencyChangeTitle"),
                                .message = "currencyChangeMessage",
                                .icon = icons::payments(),
                                .actions = actions});
  const DialogRouteOptions options{.dismissible = true};
  const auto result = co_await showAppDialog(this, dialog, options);
  if (!self || !result) co_return std::nullopt;
  co_return result->toBool();
}

QCoro::Task<std::optional<bool>> SettingsPage::recordsFollowChange() {
  if (!deps_.hasRecordedAmounts || !deps_.hasRecordedAmounts()) co_return true;
  QPointer<SettingsPage> self(this);
  const auto follow = co_await askRecordsFollow();
  if (!self) co_return std::nullopt;
  if (!follow) refreshControls(shown_, shown_, true);
  co_return follow;
}

QCoro::Task<> SettingsPage::chooseCountry(CountryInfo country) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  const auto follow = co_await recordsFollowChange();
  if (!follow) co_return;
  settings->add(ChangeCountry{country.code, !*follow});
}

QCoro::Task<> SettingsPage::chooseCurrency(CurrencyInfo currency) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  const auto follow = co_await recordsFollowChange();
  if (!follow) co_return;
  if (*follow) settings->add(ChangeCurrency{currency.code});
  else settings->add(ChangeExchangeCurrency{currency.code});
}

void SettingsPage::chooseExchangeCurrency(const CurrencyInfo& currency) {
  if (auto s = deps_.settings()) s->add(ChangeExchangeCurrency{currency.code});
}

QCoro::Task<> SettingsPage::confirmSignOut() {
  QPointer<SettingsPage> self(this);
  auto* dialog = new AppDialog({.title = UiString("signOut"),
                                .message = "areYouSureYouWantToLogout",
                                .confirmLabel = "logout",
                                .cancelLabel = "cancel",
                                .onConfirm = [self] {
                                  if (self) closeTopRoute(self, QVariant(true));
                                },
                                .onCancel = [self] {
                                  if (self) closeTopRoute(self);
                                },
                                .icon = icons::logout()});
  const DialogRouteOptions options{.dismissible = false};
  const auto result = co_await showAppDialog(this, dialog, options);
  if (!self || !result || !result->toBool()) co_return;
  co_await signOutFromSettings();
}

QCoro::Task<> SettingsPage::signOutFromSettings() {
  auto auth = deps_.auth ? deps_.auth() : nullptr;
  if (!auth) co_return;
  const auto user = deps_.session ? deps_.session->user() : std::nullopt;
  if (user && deps_.saveLastLoggedInUserId) {
    const std::string id = user->userId;
    const auto saved = co_await deps_.saveLastLoggedInUserId(id);
    (void)saved;  // the store logs its own failure; the sign-out goes on
  }
  auth->add(LogoutRequested{false, std::nullopt});
}

}  // namespace tenvora
