/*
 * Draws the team from the bloc's state: the constructor subscribes, renders the current state and
 * then requests a load, while onState swaps the single body widget below the app bar. Actions
 * travel the other way, as a card or the add button starts a coroutine that shows a sheet or a
 * dialog, and a confirmed removal becomes an event on the bloc. cards_ holds plain pointers into
 * the current body, so it must be cleared or refilled whenever the body changes. Callbacks that
 * may run after the page is gone hold a QPointer to it.
 */
#include "features/team/presentation/pages/TeamManagementPage.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/GapSeparator.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/CloseDialog.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/team/presentation/TeamMembersBloc.h"
#include "features/team/presentation/pages/InviteMemberForm.h"
#include "features/team/presentation/pages/MemberCard.h"

namespace tenvora {
namespace {

constexpr int kAddButtonSize = 56;

QCoro::Task<> runSheet(QPointer<QWidget> context, std::shared_ptr<TeamMembersBloc> bloc) {
  if (!context) co_return;
  auto* form = new InviteMemberForm(std::move(bloc));
  SheetOptions options;
  options.titleKey = "inviteNewMember";
  options.icon = SheetIcon{icons::people()};
  (void)co_await showAppBottomSheet(form, context, options);
}

// The member is taken by value because the coroutine suspends while the dialog is open. A
// reference would point into a card's callback, and a list rebuild in the meantime can delete that
// card.
QCoro::Task<> runRemoval(QPointer<QWidget> context, std::shared_ptr<TeamMembersBloc> bloc, UserModel member) {
  if (!context) co_return;
  const QString name = QString::fromStdString(member.firstName + " " + member.lastName);
  auto* dialog = new AppDialog({.title = UiString("removeMember"),
                                .message = UiString::key("removeMemberMessage", {name}),
                                .confirmLabel = "remove",
                                .cancelLabel = "cancel",
                                .accentColor = theme().error,
                                .icon = icons::deleteItem()});
  closeWithYesOrNo(dialog);
  const auto answer = co_await showAppDialog(context, dialog);
  // The page may have been destroyed during the wait, so context is tested again. A missing answer
  // and a false one both end here without an event.
  if (!context || !answer || !answer->toBool()) co_return;
  bloc->add(RemoveTeamMember{member.userId});
}

}  // namespace

TeamManagementPage::TeamManagementPage(std::shared_ptr<TeamMembersBloc> bloc,
                                       std::function<void(QWidget*, const UserModel&)> openMember, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), openMember_(std::move(openMember)) {
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new MainAppBar({.title = UiString("teamManagement"), .titleIcon = icons::people(), .isFirst = false}));
  bodySlot_ = new QVBoxLayout;
  bodySlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodySlot_, 1);
  // The button is a child of the page but in no layout, so it floats above the body and
  // resizeEvent has to place it.
  add_ = new CraftedButton({.label = {}, .onPressed = [this] { openInviteSheet(); }, .icon = icons::add(),
                            .iconColor = [] { return theme().onPrimary; }, .iconSize = 28,
                            .backgroundColor = [] { return theme().primary; }, .radius = 16,
                            .elevated = true, .tooltip = UiString("inviteNewMember")},
                           this);
  add_->setFixedSize(kAddButtonSize, kAddButtonSize);
  add_->raise();

  QPointer<TeamManagementPage> self(this);
  // Subscribing before the load is requested means no state it produces is missed. Rendering the
  // current state in between gives the page a body at once, or the finished list if the bloc
  // already holds one.
  states_ = bloc_->listen([self](const TeamMembersState& s) {
    if (self) self->onState(s);
  });
  onState(bloc_->state());
  bloc_->add(LoadTeamMembers{});
}

void TeamManagementPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Keeps a 16 pixel margin to the right and bottom edges: on a 400 x 800 page the button's corner
  // goes to 400 - 56 - 16 = 328 and 800 - 56 - 16 = 728.
  add_->move(width() - kAddButtonSize - 16, height() - kAddButtonSize - 16);
  add_->raise();
}

// A QCoro task starts at once and keeps running after its handle is dropped, so this returns while
// the sheet is still open.
void TeamManagementPage::openInviteSheet() { (void)runSheet(this, bloc_); }

void TeamManagementPage::confirmRemoval(const UserModel& member) { (void)runRemoval(this, bloc_, member); }

void TeamManagementPage::showBody(QWidget* body) {
  if (body_) {
    bodySlot_->removeWidget(body_);
    // Deferred deletion matters because the swap can be triggered from inside the old body, for
    // example by the retry button of the error view, whose handler may still be on the stack.
    body_->deleteLater();
  }
  body_ = body;
  bodySlot_->addWidget(body_);
  // A widget newly added to the page is stacked above its siblings and would cover the button.
  add_->raise();
}

// Initial, loading, error and loaded states replace the body. Removing, success and failure states
// match none of those branches, so the list stays in place with its scroll position.
void TeamManagementPage::onState(const TeamMembersState& state) {
  if (std::holds_alternative<TeamMembersInitial>(state) || std::holds_alternative<TeamMembersLoading>(state)) {
    // Cleared before the swap, as the old cards are about to be deleted and the loop below must
    // not reach them.
    cards_.clear();
    showBody(loadingView());
  } else if (const auto* e = std::get_if<TeamMembersError>(&state)) {
    cards_.clear();
    showBody(errorView(e->message));
  } else if (const auto* l = std::get_if<TeamMembersLoaded>(&state)) {
    // listView refills cards_, but emptyView does not, so the old pointers have to go first.
    cards_.clear();
    showBody(l->members.empty() ? emptyView() : listView(l->members));
  }
  // The cards follow every state: only the member being removed shows the progress mark.
  const auto* removing = std::get_if<TeamMemberRemoving>(&state);
  // With memberId "7" the card of member 7 gets true and the others false. In a state of another
  // kind removing is null, so the remaining cards all return to false.
  for (MemberCard* card : cards_) card->setRemoving(removing && removing->memberId == card->member().userId);

  const auto* success = std::get_if<TeamActionSuccess>(&state);
  const auto* failure = std::get_if<TeamActionFailure>(&state);
  if (success || failure) {
    const QString message = QString::fromStdString(success ? success->message : failure->message);
    const bool isError = failure != nullptr;
    QPointer<TeamManagementPage> self(this);
    // The zero delay shows the message from the event loop, after the bloc has finished delivering
    // this state. A page that is hidden by then shows nothing.
    QTimer::singleShot(0, this, [self, message, isError] {
      if (self && self->isVisible()) CraftedFlush::show(self, message, {.isError = isError});
    });
  }
}

QWidget* TeamManagementPage::loadingView() {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->addStretch(1);
  l->addWidget(new LoadingAnimation(140), 0, Qt::AlignHCenter);
  l->addSpacing(8);
  auto* text = new TextView;
  text->setTextKey("loadingTeamMembers");
  text->setAlignment(Qt::AlignHCenter);
  l->addWidget(text);
  l->addStretch(2);
  return box;
}

QWidget* TeamManagementPage::errorView(const std::string& message) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(16, 16, 16, 16);
  l->addStretch(1);
  QPointer<TeamManagementPage> self(this);
  // The dialog is embedded in the layout instead of being opened as a route, so its buttons work
  // through callbacks and there is no answer to await.
  auto* dialog = new AppDialog({.title = UiString("failedToLoadTeamMembers"),
                                .message = QString::fromStdString(message),
                                .confirmLabel = "retry",
                                .cancelLabel = "cancel",
                                .accentColor = QColor(0xFF, 0x98, 0x00),
                                .onConfirm = [self] {
                                  if (self) self->bloc_->add(LoadTeamMembers{});
                                },
                                .onCancel = [self] {
                                  if (self) closeTopRoute(self);
                                },
                                .icon = icons::error()});
  l->addWidget(dialog);
  l->addStretch(2);
  return box;
}

QWidget* TeamManagementPage::emptyView() {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(24, 0, 24, 0);
  l->addStretch(1);
  l->addWidget(new IconView(icons::people(), 64, [] { return theme().hint; }), 0, Qt::AlignHCenter);
  l->addSpacing(16);
  auto* title = newTextView(UiString("noTeamMembersYet"), appFont(18, 700), [] { return theme().onSurface; });
  title->setAlignment(Qt::AlignHCenter);
  l->addWidget(title);
  l->addSpacing(8);
  auto* hint = newTextView(UiString("inviteFirstTeamMemberHint"), appFont(14), [] { return theme().hint; });
  hint->setAlignment(Qt::AlignHCenter);
  hint->setWordWrap(true);
  l->addWidget(hint);
  l->addStretch(2);
  return box;
}

QWidget* TeamManagementPage::listView(const std::vector<UserModel>& members) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(8, 0, 8, 8);
  l->setSpacing(0);
  std::vector<MemberCard*> cards;
  int index = 0;
  QPointer<TeamManagementPage> self(this);
  for (const UserModel& member : members) {
    // Separators go between cards only: three members give two, built with index 1 and 2.
    if (index > 0) l->addWidget(gapSeparator8(inner, index));
    // Both callbacks copy the member, because the reference belongs to the bloc's state and may
    // not outlast the next one.
    auto* card = new MemberCard(
        member,
        [self, member] {
          if (self && self->openMember_) self->openMember_(self, member);
        },
        [self, member] {
          if (self) self->confirmRemoval(member);
        });
    l->addWidget(card);
    cards.push_back(card);
    ++index;
  }
  // Takes up the spare height so that a short list stays at the top.
  l->addStretch(1);
  scroll->setWidget(inner);
  cards_ = cards;
  return scroll;
}

}  // namespace tenvora
