/*
 * Shows one member's access tree and runs a confirmed sync, joining three blocs: access states go
 * to the tree, property states choose between spinner, message and tree, and sync results end the
 * busy phase. The constructor builds the widgets, then subscribes, then sends the first requests,
 * because the listeners touch those widgets. syncInProgress_ is the shared gate: Send or a remote
 * refresh sets it, and endBusyThen clears it. Results are shown through delayed steps that need a
 * visible page. The property bloc, sync bloc and session may be null, but teamAccess may not.
 */
#include "features/team/presentation/pages/UserAccessPage.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/CloseDialog.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/team/presentation/widgets/PropertyAccessTree.h"

namespace tenvora {
namespace {

constexpr std::chrono::milliseconds kFadeIn{800};
constexpr std::chrono::milliseconds kExpandIconTurn{200};
const QColor kSendGreen(0x43, 0xA0, 0x47);
const QColor kHintOrange(0xFF, 0x98, 0x00);
const QColor kBackupAccent(0x66, 0xBB, 0x6A);

// One set of waits shared by all pages and created on first use. It is read when a step is
// scheduled, so a change affects later waits and not those already running.
UserAccessTimings& sharedTimings() {
  static UserAccessTimings t;
  return t;
}

// The orange reminder that grants leave the device only with Send.
class HintBox : public QWidget {
 public:
  HintBox() {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(8);
    l->addWidget(new IconView(icons::info(), 20, [] { return kHintOrange; }));
    auto* text = new TextView;
    text->setTextKey("dontForgetToPushAfterChanges");
    text->setFont(appFont(13, 500));
    text->setWordWrap(true);
    l->addWidget(text, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(kHintOrange, 0.4), 1));
    p.setBrush(withOpacity(kHintOrange, 0.12));
    // A one pixel pen is centred on its path, so the half pixel inset keeps the border whole and
    // inside the widget: at width 100 the path runs from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
};

QCoro::Task<bool> confirmBackup(QPointer<QWidget> context) {
  auto* dialog = new AppDialog({.title = UiString("confirmBackup"),
                                .message = "backupConfirmationMessage",
                                .confirmLabel = "backup",
                                .cancelLabel = "cancel",
                                .accentColor = kBackupAccent,
                                .icon = icons::progress()});
  closeWithYesOrNo(dialog);
  const auto answer = co_await showAppDialog(context, dialog);
  co_return answer && answer->toBool();
}

QCoro::Task<> runBackup(QPointer<UserAccessPage> page, std::function<void()> start) {
  const bool ok = co_await confirmBackup(page.data());
  // The page can disappear while the dialog is open. The start callback dereferences its page
  // pointer unchecked and relies on this test.
  if (ok && page) start();
}

}  // namespace

void UserAccessPage::setTimings(UserAccessTimings timings) { sharedTimings() = timings; }
UserAccessTimings UserAccessPage::timings() { return sharedTimings(); }

UserAccessPage::UserAccessPage(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  send_ = new CraftedButton({.label = UiString("send"), .onPressed = [this] { backup(); }, .icon = icons::send(),
                             .iconColor = QColor(Qt::white), .backgroundColor = kSendGreen,
                             .labelColor = QColor(Qt::white)});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MainAppBar({.title = UiString("managePermission"), .titleIcon = icons::tune(),
                                    .actions = {send_}, .isFirst = false}));

  auto* body = new QWidget;
  auto* b = new QVBoxLayout(body);
  b->setContentsMargins(12, 4, 12, 8);
  b->setSpacing(8);
  progress_ = new QProgressBar;
  // An empty range turns the bar into an indeterminate one, as a sync reports no percentage here.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  progress_->hide();
  b->addWidget(progress_);

  auto* header = new QHBoxLayout;
  header->addWidget(new IconView(icons::building(), 24, [] { return theme().primaryColor; }));
  auto* title = newTextView(UiString("propertyAccess"), appFont(16, 600), [] { return theme().onSurface; });
  header->addWidget(title, 1);
  ensureControlAssets();
  expandIcon_ = new IconView(icons::expandMore(), 20, [] { return theme().primary; });
  expand_ = new CraftedButton({.label = UiString("expandAll"), .onPressed = [this] { toggleExpandAll(); },
                               .leading = expandIcon_, .labelColor = [] { return theme().primary; },
                               .transparent = true});
  // The animation is a member and also a child of the page. Members are destroyed before the
  // QWidget base deletes its children, and the animation then detaches itself, so it is not
  // deleted twice.
  expandTurn_.setParent(this);
  expandTurn_.setDuration(int(kExpandIconTurn.count()));
  connect(&expandTurn_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { expandIcon_->setRotation(v.toReal()); });
  header->addWidget(expand_);
  b->addLayout(header);
  b->addWidget(new HintBox);

  content_ = new QStackedLayout;
  loading_ = new QWidget;
  auto* ll = new QVBoxLayout(loading_);
  ll->addStretch(1);
  ll->addWidget(new LoadingAnimation(140), 0, Qt::AlignHCenter);
  ll->addStretch(2);
  content_->addWidget(loading_);
  message_ = new TextView(QString(), appFont(14, 500), [] { return theme().onSurfaceVariant; });
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  content_->addWidget(message_);
  b->addLayout(content_, 1);
  column->addWidget(body, 1);

  auto* fade = new QGraphicsOpacityEffect(body);
  // Starts transparent so that the body does not flash before the animation begins.
  fade->setOpacity(0);
  body->setGraphicsEffect(fade);
  auto* animation = new QPropertyAnimation(fade, "opacity", this);
  animation->setDuration(int(kFadeIn.count()));
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setEasingCurve(QEasingCurve::InOutCubic);
  // Removing the effect also deletes it, and the body then paints directly again instead of
  // through an offscreen image.
  QObject::connect(animation, &QPropertyAnimation::finished, body, [body] { body->setGraphicsEffect(nullptr); });

  QPointer<UserAccessPage> self(this);
  accessStates_ = o_.teamAccess->listen([self](const TeamAccessState& s) {
    // tree_ is looked up for each state because it can be null or replaced by onPropertyState.
    if (self && self->tree_) self->tree_->applyState(s);
  });
  if (o_.propertyBloc) {
    propertyStates_ = o_.propertyBloc->listen([self](const PropertyState& s) {
      if (!self) return;
      // Runs first so that the tree already matches the new list when a later step reloads the
      // access set.
      self->onPropertyState();
      if (const auto* loading = std::get_if<PropertyLoading>(&s)) {
        // Only a remote refresh that carries a message makes the page busy. The constructor's own
        // fetch passes false and leaves Send enabled.
        if (loading->remoteRefresh && loading->message && !self->syncInProgress_) self->setSyncInProgress(true);
      } else if (const auto* loaded = std::get_if<PropertiesLoaded>(&s)) {
        if (!self->syncInProgress_) return;
        // Copied out because the step runs after this call, when the state reference may no longer
        // be valid.
        const bool remote = loaded->remoteRefresh;
        self->endBusyThen([self, remote] {
          if (remote) showToast(self, uiText("propertiesLoaded"));
          self->reloadAccess();
        });
      } else if (const auto* failed = std::get_if<PropertyFailure>(&s)) {
        if (!self->syncInProgress_) return;
        const QString message = QString::fromStdString(failed->message);
        self->endBusyThen([self, message] { showToast(self, message, {.isError = true}); });
      }
    });
  }
  if (o_.syncBloc) {
    syncStates_ = o_.syncBloc->listen([self](const SyncState& s) {
      if (!self) return;
      // There is no syncInProgress_ test here, unlike in the property branches, so a sync that
      // this page did not start also brings its toast and, on success, an access reload.
      if (const auto* ok = std::get_if<SyncSucceeded>(&s)) {
        const SyncAction action = ok->action;
        self->endBusyThen([self, action] {
          showSyncResultToast(self, action);
          self->reloadAccess();
        });
      } else if (const auto* failed = std::get_if<SyncFailed>(&s)) {
        const QString message = syncFailureText(failed->kind, failed->total, failed->queued, failed->refused);
        self->endBusyThen([self, message] { showToast(self, message, {.isError = true}); });
      }
    });
  }

  reloadAccess();
  if (o_.propertyBloc) o_.propertyBloc->add(FetchProperties{std::nullopt, std::nullopt, false});
  // Needed besides the listener: it draws the state the bloc already has, and without a property
  // bloc it is what puts the message on screen.
  onPropertyState();
  animation->start();
}

UserAccessPage::~UserAccessPage() = default;

void UserAccessPage::reloadAccess() { o_.teamAccess->add(UserAccessRequested{o_.member.userId}); }

// A step that falls due while the page is hidden is dropped, not postponed. Steps may use the page
// without a check of their own, since it is tested just before they run.
void UserAccessPage::later(std::chrono::milliseconds delay, std::function<void()> step) {
  QPointer<UserAccessPage> self(this);
  QTimer::singleShot(delay, this, [self, step = std::move(step)] {
    if (self && self->isVisible()) step();
  });
}

// Ends the busy phase in two stages. With the default waits the busy toast and bar go after 500 ms
// and the step follows 200 ms later, at 700 ms, so the result toast does not overlap the busy one.
void UserAccessPage::endBusyThen(std::function<void()> step) {
  QPointer<UserAccessPage> self(this);
  later(sharedTimings().settle, [self, step = std::move(step)] {
    self->toast_.dismiss();
    self->setSyncInProgress(false);
    self->later(sharedTimings().result, step);
  });
}

// Outside its initializer the flag is written only here, which keeps it in agreement with the bar
// and the Send button.
void UserAccessPage::setSyncInProgress(bool on) {
  syncInProgress_ = on;
  progress_->setVisible(on);
  send_->setDisabledState(on);
}

void UserAccessPage::backup() {
  // Nothing is asked while a sync is running or when no user is signed in.
  if (syncInProgress_ || !o_.session || !o_.session->user()) return;
  QPointer<UserAccessPage> self(this);
  (void)runBackup(self, [self] {
    self->setSyncInProgress(true);
    // Even if the sync ends at once, dismissal waits for settle (500 ms), after this toast has
    // appeared at 200 ms. Keep settle longer than syncingToast, or the dismissal would come before
    // there is a toast.
    self->later(sharedTimings().syncingToast, [self] { self->toast_ = showToast(self, uiText("syncing"), {.isLoading = true}); });
    if (self->o_.syncBloc) self->o_.syncBloc->add(SyncRequested{});
  });
}

void UserAccessPage::toggleExpandAll() {
  allExpanded_ = !allExpanded_;
  expand_->setLabel(UiString(allExpanded_ ? "collapseAll" : "expandAll"));
  // allExpanded_ is already flipped, so an idle icon starts from the opposite angle: 0 when
  // expanding, 180 when collapsing. A turn interrupted at 120 goes back from 120. This must be
  // read before stop(), which ends the Running state.
  const qreal now = expandTurn_.state() == QAbstractAnimation::Running ? expandTurn_.currentValue().toReal()
                                                                       : (allExpanded_ ? 0.0 : 180.0);
  expandTurn_.stop();
  expandTurn_.setStartValue(now);
  expandTurn_.setEndValue(allExpanded_ ? 180.0 : 0.0);
  expandTurn_.start();
  // Without a tree the flag alone is kept, and onPropertyState applies it to the next tree it
  // builds.
  if (tree_) tree_->setAllExpanded(allExpanded_);
}

// Painted, not a palette set once: the background follows a theme switch.
void UserAccessPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), pageBackgroundColor());
}

void UserAccessPage::showMessage(UiString text) {
  message_->setUiText(std::move(text));
  content_->setCurrentWidget(message_);
}

void UserAccessPage::onPropertyState() {
  if (!o_.propertyBloc) {
    showMessage(UiString("startAddingPropertiesForAccess"));
    return;
  }
  // Reads the bloc instead of taking a state argument, so the constructor and the listener share
  // one path.
  const PropertyState& s = o_.propertyBloc->state();
  if (std::holds_alternative<PropertyLoading>(s)) {
    content_->setCurrentWidget(loading_);
  } else if (const auto* loaded = std::get_if<PropertiesLoaded>(&s)) {
    // The same list again keeps the tree, with its expansion and running toggles.
    if (tree_ && loaded->properties == shownProperties_) {
      // A load in between has switched to the spinner, so the kept tree must be made current
      // again.
      content_->setCurrentWidget(tree_);
      return;
    }
    shownProperties_ = loaded->properties;
    if (tree_) {
      content_->removeWidget(tree_);
      tree_->deleteLater();
      // Reset before the new tree is built, because the empty case below returns early and would
      // otherwise leave a pointer to a deleted widget.
      tree_ = nullptr;
    }
    auto* tree = new PropertyAccessTree(loaded->properties, o_.member.userId, o_.teamAccess);
    // A tree without rows gives way to a message. It has not been handed to the layout yet, so it
    // is deleted here, and tree_ stays null.
    if (tree->accessModel()->empty()) {
      delete tree;
      showMessage(UiString("noPropertiesAvailable"));
      return;
    }
    tree_ = tree;
    if (allExpanded_) tree_->setAllExpanded(true);
    content_->addWidget(tree_);
    content_->setCurrentWidget(tree_);
  } else if (const auto* failed = std::get_if<PropertyFailure>(&s)) {
    // Operation success and creation started change nothing on screen. A state that matches no
    // branch gets the hint to add properties.
    showMessage(UiString::plain(QString::fromStdString(failed->message)));
  } else if (!std::holds_alternative<PropertyOperationSuccess>(s) && !std::holds_alternative<PropertyCreationStarted>(s)) {
    showMessage(UiString("startAddingPropertiesForAccess"));
  }
}

}  // namespace tenvora
