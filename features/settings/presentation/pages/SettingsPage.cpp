/*
 * Lays out the settings page as an app bar above a stack of two pages: a waiting view and the
 * content built for the signed-in user. Auth states choose which of the two is shown. A changed
 * user, a crossed width limit or a newly picked category in the wide layout rebuilds the content,
 * while a new settings state goes to refreshControls, which updates the rows in place. Building
 * fills rows_, tiles_ and the button pointers, which point into the current content and have to be
 * cleared before it is replaced.
 */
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
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/settings/presentation/SettingsBloc.h"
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

  // Settings are read before the auth state below, because that one can build the rows at once and
  // makeControl takes its values from shown_.
  if (auto settings = deps_.settings ? deps_.settings() : nullptr) {
    shown_ = settings->state().settings;
    // The guarded pointer turns null when the page is destroyed, so a state delivered after that
    // is dropped.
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
    // Applies the state already in force, so a signed-in user gets content without waiting for the
    // next change. With no auth bloc the stack stays on the waiting view, the first page added to
    // it.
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

// Measures the top-level window, not the page, so the choice does not depend on how much room the
// page gets inside it. A width equal to the limit already counts as wide.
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
  // Events that arrive before the event loop runs again share one check. The flag is lowered
  // before the possible rebuild, so resize events caused by that rebuild can queue another check.
  if (layoutCheckPending_) return;
  layoutCheckPending_ = true;
  QTimer::singleShot(0, this, [this] {
    layoutCheckPending_ = false;
    // Only crossing the limit rebuilds; resizing within one layout keeps the widgets.
    if (built_ && useTwoPanes() != twoPanes_) rebuild();
  });
}

// A state other than AuthSuccess shows the waiting view but keeps user_ and the built content, so
// a later success for an equal user brings the same widgets back.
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

// shown_ is replaced before the refresh because makeControl reads shown_; the copy of the old
// settings is what tells which rows changed.
void SettingsPage::onSettings(const SettingsState& state) {
  const Settings previous = shown_;
  shown_ = state.settings;
  refreshControls(previous, shown_, false);
}

// The narrow layout shows every category, so there the choice is only remembered and takes effect
// when the page next becomes wide.
void SettingsPage::selectCategory(SettingsCategory category) {
  state_.selectedCategory = category;
  if (twoPanes_) rebuild();
}

void SettingsPage::rebuild() {
  if (!user_) return;
  // These refer to the old content, and the build below fills them again by appending. Left
  // uncleared, row() would still find widgets that are about to be deleted.
  rows_.clear();
  tiles_.clear();
  signOut_ = nullptr;
  editProfile_ = nullptr;
  rightPane_ = nullptr;
  twoPanes_ = useTwoPanes();
  QWidget* next = twoPanes_ ? buildWide() : buildNarrow();
  // Noted before the removal, which makes the stack choose another current page. A rebuild behind
  // the waiting view therefore leaves that view in front.
  const bool wasShown = content_ && stack_->currentWidget() == content_;
  if (content_) {
    stack_->removeWidget(content_);
    // removeWidget does not delete the page. Deletion waits for the event loop because the rebuild
    // may have been started by a tap on a tile inside this very content.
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

// Builds rows for the selected category alone, so row() and control() return null for the settings
// of the others and refreshControls has only these rows to update.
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

// Dereferences user_, which rebuild has checked before either layout is built.
QWidget* SettingsPage::buildProfileCard() {
  auto* card = new SettingsProfileCard(*user_, [this] {
    if (deps_.openPersonalInfo) deps_.openPersonalInfo(this);
  });
  editProfile_ = card->editButton();
  return card;
}

// The press drops the task that confirmSignOut returns; a QCoro coroutine starts at once and keeps
// running without it.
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

}  // namespace tenvora
