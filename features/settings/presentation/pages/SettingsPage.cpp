#include "features/settings/presentation/pages/SettingsPage.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/format/BottomPadding.h"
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
#include "features/auth/presentation/widgets/CountryFlag.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsControls.h"

namespace tenvora {
namespace {

constexpr int kListPadding = 16;
constexpr int kBottomRoom = 118;
constexpr int kLeftPaneWidth = 280;
constexpr int kRowDividerIndent = 52;

QString categoryKey(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::appPreferences: return "appPreferences";
    case SettingsCategory::localizations: return "localizations";
    case SettingsCategory::accountSettings: return "accountSettings";
    default: return "support";
  }
}

UiIcon categoryIcon(SettingsCategory c) {
  switch (c) {
    case SettingsCategory::appPreferences: return icons::tune();
    case SettingsCategory::localizations: return icons::calendar();
    case SettingsCategory::accountSettings: return icons::person();
    default: return icons::info();
  }
}

constexpr SettingsCategory kCategories[] = {SettingsCategory::appPreferences, SettingsCategory::localizations,
                                            SettingsCategory::accountSettings, SettingsCategory::support};

// An icon in a box tinted with the primary colour.
QWidget* tintedIcon(const UiIcon& icon, int iconSize, int box, qreal radius) {
  auto* surface = new SurfaceBox;
  surface->setFill([] { return withOpacity(theme().primary, 0.12); });
  surface->setRadii(CornerRadii::all(radius));
  surface->setFixedSize(box, box);
  auto* layout = new QHBoxLayout(surface);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new IconView(icon, iconSize, [] { return theme().primary; }), 0, Qt::AlignCenter);
  return surface;
}

SurfaceBox* surfaceCard(qreal radius) {
  auto* card = new SurfaceBox;
  card->setFill([] { return cardSurfaceColor(); });
  card->setRadii(CornerRadii::all(radius));
  return card;
}

QVBoxLayout* columnOn(QWidget* widget, QMargins margins, int spacing) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(margins);
  column->setSpacing(spacing);
  return column;
}

// A category's icon and its title, which takes the rest of the width.
QWidget* categoryHeader(QWidget* icon, QWidget* title, QMargins margins, int spacing) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(margins);
  row->setSpacing(spacing);
  row->addWidget(icon);
  row->addWidget(title, 1);
  return header;
}

QWidget* indentedDivider(int indent) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(indent, 0, 0, 0);
  auto* line = new HairlineDivider;
  line->setFixedHeight(1);
  layout->addWidget(line);
  return box;
}

// The gradient card with the user's initials, name, e-mail and the edit button.
class SettingsProfileCard : public QWidget {
 public:
  explicit SettingsProfileCard(QWidget* parent = nullptr) : QWidget(parent) {
    connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 2, -4, -8);
    QPainterPath path;
    path.addRoundedRect(r, 24, 24);
    paintSoftShadow(p, path, {withOpacity(theme().primary, 0.3), 4, 12});
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withOpacity(theme().primary, 0.8));
    g.setColorAt(1, theme().primary);
    p.fillPath(path, g);
  }
};

class InitialsAvatar : public QWidget {
 public:
  InitialsAvatar(QString initials, int diameter, qreal fontSize, QWidget* parent = nullptr)
      : QWidget(parent), initials_(std::move(initials)), fontSize_(fontSize) {
    setFixedSize(diameter, diameter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(255, 255, 255, 128), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(appFont(fontSize_, 700));
    p.drawText(r, Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
  qreal fontSize_;
};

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
  return (w ? w->width() : width()) >= kTwoPanesFrom;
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
  auto* column = columnOn(list, {kListPadding, 8, kListPadding, 0}, 8);
  column->addWidget(buildProfileCard());
  for (SettingsCategory category : kCategories) {
    auto* card = surfaceCard(26);
    auto* inner = columnOn(card, {8, 12, 8, 8}, 0);
    auto* icon = new IconView(categoryIcon(category), 20, [] { return theme().primary; });
    auto* title = newTextView(UiString([category] { return translate(categoryKey(category)).toUpper(); }),
                              appFont(13, 700), [] { return theme().onSurface; });
    title->setLetterSpacing(0.8);
    inner->addWidget(categoryHeader(icon, title, {8, 0, 8, 8}, 8));
    inner->addWidget(indentedDivider(0));
    for (QWidget* r : buildRows(category)) inner->addWidget(r);
    column->addWidget(card);
  }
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

  auto* left = surfaceCard(24);
  left->setBorder([] { return theme().divider; });
  left->setFixedWidth(kLeftPaneWidth);
  auto* leftColumn = columnOn(left, {8, 8, 8, 8}, 6);
  leftColumn->addWidget(buildProfileCard());
  for (SettingsCategory category : kCategories) {
    const bool selected = category == state_.selectedCategory;
    auto* tile = new SurfaceBox;
    tile->setFill([selected] { return selected ? withOpacity(theme().primary, 0.12) : QColor(Qt::transparent); });
    tile->setRadii(CornerRadii::all(14));
    tile->setOnTap([this, category] { selectCategory(category); });
    tile->setCursor(Qt::PointingHandCursor);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(12, 10, 8, 10);
    tileRow->setSpacing(12);
    tileRow->addWidget(new IconView(categoryIcon(category), 22,
                                    [selected] { return selected ? theme().primary : theme().onSurface; }));
    auto* title = new TextView({}, appFont(15, selected ? 600 : 500),
                               [selected] { return selected ? theme().primary : theme().onSurface; });
    title->setTextKey(categoryKey(category));
    tileRow->addWidget(title, 1);
    if (selected) {
      auto* bar = new SurfaceBox;
      bar->setFill([] { return theme().primary; });
      bar->setRadii(CornerRadii::all(2));
      bar->setFixedSize(4, 20);
      tileRow->addWidget(bar);
    }
    tiles_.emplace_back(category, tile);
    leftColumn->addWidget(tile);
  }
  leftColumn->addStretch(1);
  leftColumn->addWidget(indentedDivider(0));
  leftColumn->addWidget(buildSignOutButton());
  row->addWidget(left);

  auto* scroll = settingsScroll();
  auto* right = new QWidget;
  auto* rightColumn = columnOn(right, {0, 0, 0, 0}, 8);
  auto* icon = tintedIcon(categoryIcon(state_.selectedCategory), 24, 44, 12);
  auto* title = new TextView({}, appFont(20, 700), [] { return theme().onSurface; });
  title->setTextKey(categoryKey(state_.selectedCategory));
  rightColumn->addWidget(categoryHeader(icon, title, {4, 4, 4, 0}, 12));
  auto* card = surfaceCard(24);
  auto* cardColumn = columnOn(card, {8, 8, 8, 8}, 0);
  const auto rows = buildRows(state_.selectedCategory);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) cardColumn->addWidget(indentedDivider(kRowDividerIndent));
    cardColumn->addWidget(rows[i]);
  }
  rightColumn->addWidget(card);
  rightColumn->addStretch(1);
  scroll->setWidget(right);
  rightPane_ = right;
  row->addWidget(scroll, 1);
  return panes;
}

QWidget* SettingsPage::buildProfileCard() {
  auto* card = new SettingsProfileCard;
  auto* column = new QVBoxLayout(card);
  // Narrow side insets: in the 280-wide pane the address gets the room before it is cut.
  column->setContentsMargins(12, 16, 12, 22);
  column->setSpacing(12);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  const UserModel& u = *user_;
  top->addWidget(new InitialsAvatar(initialsOf(u.firstName, u.lastName), 64, 24));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new TextView(displayNameOf(u.firstName, u.lastName), appFont(20, 700), [] { return QColor(Qt::white); });
  name->setElided(true);
  auto* email = new TextView(displayEmailOf(u.email.value_or("")), appFont(14), [] { return QColor(255, 255, 255, 179); });
  email->setElided(true);
  texts->addWidget(name);
  texts->addWidget(email);
  top->addLayout(texts, 1);
  column->addLayout(top);
  editProfile_ = new CraftedButton({.label = UiString("edit"),
                                    .onPressed = [this] {
                                      if (deps_.openPersonalInfo) deps_.openPersonalInfo(this);
                                    },
                                    .icon = icons::account(),
                                    .iconColor = [] { return QColor(Qt::white); },
                                    .iconSize = 16,
                                    .backgroundColor = [] { return QColor(255, 255, 255, 50); },
                                    .labelColor = [] { return QColor(Qt::white); },
                                    .height = 36,
                                    .fullWidth = true,
                                    .radius = 12});
  column->addWidget(editProfile_);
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
                                .leading = tintedIcon(icon, 20, 36, 12),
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
    CountryCurrencyService& countries = *deps_.countries;
    const CountryInfo current = countries.countryByCode(s.selectedCountryCode);
    auto* menu = new AppDropdown<CountryInfo>(
        {.items = countries.allCountries(),
         .value = current,
         .onChanged =
             [this](const std::optional<CountryInfo>& c) {
               if (c) (void)chooseCountry(*c);
             },
         .itemBuilder = [code = current.code](const std::optional<CountryInfo>& c, bool,
                                              std::function<void()>) -> QWidget* {
           return c ? countryEntryRow(*c, c->code == code) : nullptr;
         },
         .selectedBuilder = [](const std::optional<CountryInfo>& c) -> QWidget* {
           if (!c) return nullptr;
           auto* box = new QWidget;
           auto* l = new QHBoxLayout(box);
           l->setContentsMargins(8, 0, 2, 0);
           l->setSpacing(6);
           l->addWidget(countryFlag(QString::fromStdString(c->code), 20, 28));
           l->addWidget(new TextView(QString::fromStdString(c->code), appFont(13, 600), [] { return theme().onSurface; }));
           l->addStretch(1);
           return box;
         },
         .useSelectedBuilder = true,
         .look = {.width = 150, .autoWidth = true, .minWidth = 200, .maxWidth = 500, .style = "search"}});
    menu->setFixedSize(150, 40);
    return menu;
  }
  if (key == "currency") return currencyControl();
  if (key == "exchangeCurrency") {
    const auto choices = exchangeCurrencies(*deps_.countries);
    std::optional<CurrencyInfo> current;
    for (const auto& c : choices)
      if (c.code == s.selectedCurrencyCode) {
        current = c;
        break;
      }
    if (!current && !choices.empty()) current = choices.front();
    auto* menu = new AppDropdown<CurrencyInfo>(
        {.items = choices,
         .value = current,
         .onChanged =
             [this](const std::optional<CurrencyInfo>& c) {
               if (c) chooseExchangeCurrency(*c);
             },
         .itemBuilder = [code = current ? current->code : std::string()](
                            const std::optional<CurrencyInfo>& c, bool, std::function<void()>) -> QWidget* {
           return c ? currencyEntryRow(*c, c->code == code) : nullptr;
         },
         .selectedBuilder = [](const std::optional<CurrencyInfo>& c) -> QWidget* {
           return c ? new TextView(QString::fromStdString(c->code), appFont(13, 700), [] { return theme().onSurface; })
                    : nullptr;
         },
         .useSelectedBuilder = true,
         .look = {.autoWidth = true, .minWidth = 200, .maxWidth = 500, .style = "search"}});
    menu->setFixedSize(110, 40);
    return menu;
  }
  return nullptr;
}

QWidget* SettingsPage::currencyControl() {
  const Settings& s = shown_;
  const CountryInfo country = deps_.countries->countryByCode(s.selectedCountryCode);
  std::optional<CurrencyInfo> current;
  for (const auto& c : country.currencies)
    if (c.code == s.baseCurrencyCode) {
      current = c;
      break;
    }
  if (!current) {
    const auto own = CountryCurrencyService::currencyOf(country);
    current = own.ok() ? own.value() : CurrencyInfo{country.defaultCurrencyCode, "", ""};
  }
  if (country.currencies.size() < 2) return settingsPill(UiString::plain(QString::fromStdString(current->code)));
  auto* menu = new AppDropdown<CurrencyInfo>(
      {.items = country.currencies,
       .value = current,
       .onChanged =
           [this](const std::optional<CurrencyInfo>& c) {
             if (c) (void)chooseCurrency(*c);
           },
       .itemBuilder = [code = current->code](const std::optional<CurrencyInfo>& c, bool,
                                             std::function<void()>) -> QWidget* {
         return c ? currencyEntryRow(*c, c->code == code) : nullptr;
       },
       .selectedBuilder = [](const std::optional<CurrencyInfo>& c) -> QWidget* {
         return c ? new TextView(QString::fromStdString(c->code), appFont(13, 700), [] { return theme().onSurface; })
                  : nullptr;
       },
       .useSelectedBuilder = true,
       .look = {.width = 200, .minWidth = 200, .maxWidth = 200}});
  menu->setFixedSize(110, 40);
  return menu;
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
