/*
 * Shows the settings drawer: an account card, rows for theme, language, calendar and help, and a
 * sign-out button. The drawer listens to the auth bloc, the settings bloc and the session, and on
 * each change rebuild throws the body away and makes a new one from shownAuth_ and the current
 * settings. Rows that lead elsewhere first copy what they need, because the drawer closes before
 * they go on. Signing out continues in confirmDrawerSignOut, which covers the window with an
 * overlay until DrawerLogoutWatch sees the logout end.
 */
#include "features/settings/presentation/pages/SettingsDrawer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/calendar/format/BottomPadding.h"
#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/stats/MenuTile.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/Shapes.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsControls.h"

namespace tenvora {
namespace {

// Margin at the top and sides of the card. rebuild adds it twice to kWidth, so the card itself
// keeps the full kWidth.
constexpr int kDrawerInset = 8;
constexpr int kDrawerBottomRoom = 118;

// The round avatar of the account card, painted by hand: a shadow, the filled circle, the initials
// and, if asked for, a green badge with a tick.
class DrawerAvatar : public QWidget {
 public:
  DrawerAvatar(QString initials, bool badge, std::function<void()> onTap)
      : initials_(std::move(initials)), badge_(badge), onTap_(std::move(onTap)) {
    setFixedSize(72, 72);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 64 px circle sits in a 72 px widget, which leaves 4 px at each side, 2 above and 6 below
    // for the shadow; a larger circle would have its shadow clipped.
    const QRectF circle(4, 2, 64, 64);
    QPainterPath path;
    path.addEllipse(circle);
    paintSoftShadow(p, path, {withOpacity(theme().primary, 0.3), 2, 8});
    p.fillPath(path, theme().primary);
    p.setPen(Qt::white);
    p.setFont(appFont(20, 700));
    p.drawText(circle, Qt::AlignCenter, initials_);
    if (badge_) {
      // The badge lies 3 px inside the lower right corner of the circle's bounds. The circle ends
      // at x 68 and y 66, so the badge starts at 68 - 3 - 20 = 45 and 66 - 3 - 20 = 43.
      const QRectF b(circle.right() - 3 - 20, circle.bottom() - 3 - 20, 20, 20);
      p.setPen(QPen(Qt::white, 2));
      p.setBrush(QColor("#4CAF50"));
      p.drawEllipse(b);
      p.setPen(QPen(Qt::white, 1.6));
      // The tick is two strokes that meet at one point: from (51, 53) down to (54, 57), then up to
      // (60, 49).
      p.drawLine(QPointF(b.left() + 6, b.center().y()), QPointF(b.center().x() - 1, b.bottom() - 6));
      p.drawLine(QPointF(b.center().x() - 1, b.bottom() - 6), QPointF(b.right() - 5, b.top() + 6));
    }
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (onTap_) onTap_();
  }

 private:
  QString initials_;
  bool badge_;
  std::function<void()> onTap_;
};

QWidget* sectionHeader(const QString& key) {
  auto* text = new TextView({}, appFont(11, 700), [] { return theme().primary; });
  text->setTextKey(key);
  text->setLetterSpacing(1.5);
  text->setContentsMargins(24, 4, 24, 4);
  return text;
}

QWidget* gap(int height) {
  auto* g = new QWidget;
  g->setFixedHeight(height);
  return g;
}

// True for the states that end a logout attempt. An error counts too, so that a failed logout also
// takes the overlay away; AuthLoading does not, as the attempt is still running.
bool terminalLogoutState(const AuthState& s) {
  return std::holds_alternative<AuthBlocked>(s) || std::holds_alternative<AuthUnauthenticated>(s) ||
         std::holds_alternative<AuthError>(s);
}

// Closes the overlay on the first terminal state of the logout, then goes away.
class DrawerLogoutWatch : public QObject {
 public:
  // The parent is the window, so the watch goes with it if no terminal state ever arrives.
  DrawerLogoutWatch(QObject* parent, const std::shared_ptr<AuthBloc>& auth, QPointer<QWidget> overlay)
      : QObject(parent), overlay_(std::move(overlay)) {
    QPointer<DrawerLogoutWatch> self(this);
    subscription_ = auth->listen([self](const AuthState& s) {
      if (!self || self->done_ || !terminalLogoutState(s)) return;
      // Set before the route is closed, because deleteLater leaves the object alive until control
      // returns to the event loop. A second terminal state in that time would otherwise close
      // whatever route is on top by then.
      self->done_ = true;
      if (self->overlay_) closeTopRoute(self->overlay_);
      self->deleteLater();
    });
  }

 private:
  QPointer<QWidget> overlay_;
  Subscription subscription_;
  bool done_ = false;
};

}  // namespace

AccountCard::AccountCard(const AuthState& state, bool isLoading, std::function<void()> onAvatar, QWidget* parent)
    : QWidget(parent), loading_(isLoading) {
  // Only AuthSuccess carries a user. In other states, loading among them, the three stay empty and
  // the card shows the default name, the text for a missing e-mail and no initials.
  std::string first, last, email;
  if (const auto* s = std::get_if<AuthSuccess>(&state)) {
    first = s->user.firstName;
    last = s->user.lastName;
    email = s->user.email.value_or("");
  }
  name_ = displayNameOf(first, last);
  email_ = displayEmailOf(email);
  initials_ = initialsOf(first, last);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 32, 8, 8);
  row->setSpacing(12);
  // The badge is left out while loading.
  avatar_ = new DrawerAvatar(initials_, !loading_, std::move(onAvatar));
  row->addWidget(avatar_);
  auto* texts = new QVBoxLayout;
  auto* name = new TextView(name_, appFont(18, 700), [] { return theme().onSurface; });
  name->setLetterSpacing(0.2);
  name->setElided(true);
  texts->addWidget(name);
  auto* mailRow = new QHBoxLayout;
  mailRow->setSpacing(6);
  mailRow->addWidget(new IconView(icons::mail(), 14, [] { return theme().primary; }));
  auto* mail = new TextView(email_, appFont(13, 600), [] { return withOpacity(theme().onSurface, 0.7); });
  mail->setElided(true);
  mailRow->addWidget(mail, 1);
  texts->addLayout(mailRow);
  row->addLayout(texts, 1);
}

// Has no button of its own. confirmDrawerSignOut shows it as a route that cannot be dismissed, so
// it depends on DrawerLogoutWatch to be closed.
SigningOutOverlay::SigningOutOverlay(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addWidget(new LoadingAnimation(140), 0, Qt::AlignHCenter);
  column->addSpacing(20);
  auto* text = new TextView({}, appFont(16, 600), [] { return QColor(Qt::white); });
  text->setTextKey("signingOut");
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
}

// Takes the current auth state, subscribes to the three sources and then builds the first body.
// Without an auth bloc shownAuth_ stays AuthInitial, for which rebuild leaves the drawer empty.
SettingsDrawer::SettingsDrawer(SettingsPageDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), shownAuth_(AuthInitial{}) {
  ensureAuthAssets();
  ensureControlAssets();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kDrawerInset, kDrawerInset, kDrawerInset, kDrawerBottomRoom + int(systemNavPadding(0)));
  QPointer<SettingsDrawer> self(this);
  if (auto auth = deps_.auth ? deps_.auth() : nullptr) {
    // Read directly, so that the first body is right without waiting for the next change.
    shownAuth_ = auth->state();
    authSubscription_ = auth->listen([self](const AuthState& s) {
      if (!self) return;
      self->shownAuth_ = s;
      self->rebuild();
    });
  }
  if (auto settings = deps_.settings ? deps_.settings() : nullptr) {
    // The state passed in is ignored because rebuild reads the settings from the bloc itself.
    settingsSubscription_ = settings->listen([self](const SettingsState&) {
      if (self) self->rebuild();
    });
  }
  if (deps_.session) {
    connect(deps_.session.get(), &UserSession::userChanged, this, [this] { rebuild(); });
  }
  rebuild();
}

// Finds a tile of the current body by its key, or null, as for "teamManagement" when the user is
// no landlord. The pointer is good only until the next rebuild, which replaces the tiles; the same
// holds for control.
MenuTile* SettingsDrawer::row(const QString& key) const {
  for (const auto& [k, t] : rows_)
    if (k == key) return t;
  return nullptr;
}

QWidget* SettingsDrawer::control(const QString& key) const {
  for (const auto& [k, c] : controls_)
    if (k == key) return c;
  return nullptr;
}

// Replaces the whole body. The lists and pointers are cleared first, since they refer to widgets
// of the old body, and they stay cleared if the drawer ends up empty.
void SettingsDrawer::rebuild() {
  rows_.clear();
  controls_.clear();
  account_ = nullptr;
  signOut_ = nullptr;
  if (body_) {
    layout()->removeWidget(body_);
    // Deleted later, not at once: a rebuild can be set off by a click in this very body, whose
    // handler may still be running.
    body_->deleteLater();
    body_ = nullptr;
  }
  const bool success = std::holds_alternative<AuthSuccess>(shownAuth_);
  loading_ = std::holds_alternative<AuthLoading>(shownAuth_);
  // Neither signed in nor loading: the drawer shrinks to width 0 and has no body, and paintEvent
  // then draws nothing.
  empty_ = !success && !loading_;
  if (empty_) {
    setFixedWidth(0);
    return;
  }
  setFixedWidth(SettingsDrawer::kWidth + 2 * kDrawerInset);
  const Settings settings = deps_.settings ? deps_.settings()->state().settings : Settings{};
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QWidget* window = this->window();
  // The window outlives the drawer's route, so it serves as host for what opens after the drawer
  // has closed; the QPointer covers the case that it is gone as well.
  QPointer<QWidget> host(window);
  auto closeDrawer = [this] { closeTopRoute(this); };
  account_ = new AccountCard(shownAuth_, loading_, [this, closeDrawer, host] {
    // Copied out before the drawer closes, since closing may destroy the drawer and its deps_ with
    // it. The team row does the same with push.
    auto open = deps_.openPersonalInfo;
    closeDrawer();
    if (open && host) open(host);
  });
  column->addWidget(account_);

  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 4, 0, 0);
  rows->setSpacing(2);
  // Builds a tile and records it under its key for row, and its trailing widget, if there is one,
  // for control. Rows appear in the order of the calls.
  auto addRow = [&](const QString& key, const QString& tooltipKey, UiIcon icon, QWidget* trailing,
                    std::function<void()> onTap, bool enabled) {
    auto* tile = new MenuTile({.icon = icon, .activeIcon = icon, .title = UiString(key),
                               .tooltip = UiString(tooltipKey), .trailing = trailing, .onTap = std::move(onTap),
                               .enabled = enabled});
    rows_.emplace_back(key, tile);
    if (trailing) controls_.emplace_back(key, trailing);
    rows->addWidget(tile);
  };
  const auto* user = std::get_if<AuthSuccess>(&shownAuth_);
  // While loading there is no AuthSuccess and therefore no user, so this row is missing then even
  // for a landlord.
  if (user && user->user.isLandlord()) {
    addRow("teamManagement", "manageTeamMembers", icons::people(), nullptr, [this, closeDrawer] {
      auto push = deps_.push;
      closeDrawer();
      if (push) push("/team-management");
    }, true);
  }
  rows->addWidget(sectionHeader("settings"));
  auto* themeMenu = themeModeMenu(settings.themeMode, 100, [this](ThemeMode m) {
    if (!loading_ && deps_.settings) deps_.settings()->add(ChangeThemeMode{m});
  });
  themeMenu->setEnabledSelector(!loading_);
  addRow("theme", "lightOrDarkMode", icons::lightMode(), themeMenu, {}, !loading_);
  // The pill gets no action, so it lets the click through to the tile, whose onTap makes the
  // change.
  addRow("language", "changeAppLanguage", icons::message(), settingsPill(UiString::plain(languageShortName(settings.preferredLanguage))),
         [this] {
           if (loading_ || !deps_.settings) return;
           auto s = deps_.settings();
           // The language is read at the time of the click, not taken from the build. "en" becomes
           // "am", and any other code becomes "en".
           s->add(ChangeLanguage{s->state().settings.preferredLanguage == "en" ? "am" : "en"});
         },
         !loading_);
  addRow("calendar", "selectCalendar", icons::calendar(), settingsPill(calendarPillText(settings.useEthiopianCalendar)),
         [this] {
           if (!loading_ && deps_.settings) deps_.settings()->add(ToggleCalendarType{});
         },
         !loading_);
  rows->addWidget(gap(8));
  rows->addWidget(sectionHeader("support"));
  addRow("helpAndSupport", "getAssistance", icons::info(), nullptr, [this] {
    if (deps_.push) deps_.push("/help-support");  // the drawer stays open under the help page
  }, !loading_);
  rows->addWidget(gap(6));
  // Takes up the spare height, so a short list stays at the top instead of spreading its rows.
  rows->addStretch(1);
  auto* scroll = settingsScroll();
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  signOut_ = new CraftedButton({.label = UiString(loading_ ? "signingOut" : "signOut"),
                                .onPressed = loading_ ? std::function<void()>() : std::function<void()>([this, host] {
                                  // The copy is made before closeTopRoute, because the drawer may
                                  // not survive it; from here on only the copy and host are used.
                                  SettingsPageDeps deps = deps_;
                                  closeTopRoute(this);
                                  if (!host) return;
                                  // The lambda captures nothing and gets its data as parameters.
                                  // Parameters are copied into the coroutine's frame, whereas
                                  // captures belong to the lambda object, which is gone once this
                                  // call expression ends, while the dialog is still open.
                                  [](QPointer<QWidget> window, SettingsPageDeps d) -> QCoro::Task<> {
                                    QPointer<QWidget> w = window;
                                    auto* dialog = new AppDialog({.title = UiString("signOut"),
                                                                  .message = "areYouSureYouWantToLogout",
                                                                  .confirmLabel = "logout",
                                                                  .cancelLabel = "cancel",
                                                                  .onConfirm = [w] {
                                                                    if (w) closeTopRoute(w, QVariant(true));
                                                                  },
                                                                  .onCancel = [w] {
                                                                    if (w) closeTopRoute(w);
                                                                  },
                                                                  .icon = icons::logout()});
                                    const DialogRouteOptions options{.dismissible = false};
                                    const auto answer = co_await showAppDialog(window, dialog, options);
                                    // Stops when the window is gone, when there is no answer, or
                                    // when cancel closed the route without a value.
                                    if (!w || !answer || !answer->toBool()) co_return;
                                    co_await confirmDrawerSignOut(w, d);
                                  }(host, deps);
                                }),
                                .backgroundColor = [] { return theme().primary; },
                                .labelColor = [] { return theme().onPrimary; },
                                .height = 36,
                                .fullWidth = true,
                                .radius = 12,
                                .isLoading = loading_});
  auto* footer = new QWidget;
  auto* footerLayout = new QVBoxLayout(footer);
  footerLayout->setContentsMargins(8, 8, 8, 8);
  footerLayout->addWidget(signOut_);
  column->addWidget(footer);

  auto* card = new QWidget;
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(0, 0, 0, 0);
  cardLayout->addWidget(panel);
  body_ = card;
  static_cast<QVBoxLayout*>(layout())->addWidget(body_);
}

// Draws the card's shadow and surface behind body_. The drawer does this itself because a widget
// cannot paint outside its own bounds, and the shadow falls in the margin around the body.
void SettingsDrawer::paintEvent(QPaintEvent*) {
  if (empty_ || !body_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(body_->geometry()), 24, 24);
  paintSoftShadow(p, card, {QColor(0, 0, 0, 40), 2, 8});
  p.fillPath(card, cardSurfaceColor());
}

// Runs apart from the drawer, with its own copy of the deps, and so can finish after the drawer is
// destroyed. The order is overlay, saved id, watch, logout.
QCoro::Task<> confirmDrawerSignOut(QWidget* window, SettingsPageDeps deps) {
  QPointer<QWidget> host(window);
  auto auth = deps.auth ? deps.auth() : nullptr;
  if (!auth || !host) co_return;
  auto* overlay = new SigningOutOverlay;
  QPointer<QWidget> overlayRef(overlay);
  // The dialog's task is not awaited: the overlay closes only when the logout ends, so waiting for
  // it here would keep the logout from ever starting.
  const DialogRouteOptions options{.dismissible = false};
  (void)showAppDialog(host, overlay, options);
  // Read before the logout is requested, while the session still has its user. The result of the
  // save is ignored, so a failed save does not hold up the sign-out.
  const auto user = deps.session ? deps.session->user() : std::nullopt;
  if (user && deps.saveLastLoggedInUserId) {
    const std::string id = user->userId;
    (void)co_await deps.saveLastLoggedInUserId(id);
  }
  // Attached before the logout starts, so its end cannot be missed.
  if (host) new DrawerLogoutWatch(host, auth, overlayRef);
  // Added even if the window vanished during the save; only the watch needs the window, and auth
  // is held by this coroutine.
  auth->add(LogoutRequested{false, std::nullopt});
}

}  // namespace tenvora
