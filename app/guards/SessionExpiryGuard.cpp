/*
 * Watches the auth state and, when a session has expired, opens one modal dialog over the wrapped
 * child widget. The subscription made in the constructor feeds states to onState, which filters
 * them by type, by open dialog and by current path. The dialog's button closes its route and then
 * sends the logout event to the bloc. The QPointer to the dialog doubles as the "already open"
 * flag.
 */
#include "app/guards/SessionExpiryGuard.h"

#include <array>

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/auth/presentation/AuthBloc.h"

namespace tenvora {
namespace {
constexpr const char* kStandardText = "Your session has expired. Please log in again.";
const QColor kAccent = QColor::fromRgba(0xFFFFAB40);
}  // namespace

QString sessionExpiredText(const std::string& message) {
  static const std::array<const char*, 5> technical{"Exception", "host lookup", "SocketException", "NetworkFailure",
                                                    "HandshakeException"};
  const QString text = QString::fromStdString(message);
  // Exactly 200 UTF-16 units still pass; 201 give the standard sentence.
  if (text.size() > SessionExpiryGuard::kMaxMessageLength) return kStandardText;
  for (const char* word : technical)
    if (text.contains(QLatin1String(word), Qt::CaseSensitive)) return kStandardText;
  return text;
}

SessionExpiryGuard::SessionExpiryGuard(std::shared_ptr<AuthBloc> bloc, QWidget* child,
                                       std::function<std::string()> currentPath, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), child_(child), currentPath_(std::move(currentPath)) {
  child_->setParent(this);
  // The listener holds a QPointer, so a state that arrives after the guard's destruction is
  // dropped.
  QPointer<SessionExpiryGuard> self(this);
  subscription_ = bloc_->listen([self](const AuthState& s) {
    if (self) self->onState(s);
  });
}

void SessionExpiryGuard::onState(const AuthState& state) {
  const auto* expired = std::get_if<AuthSessionExpired>(&state);
  // dialog_ turns null once the dialog object is destroyed, so repeated expired states open no
  // second dialog, yet a later expiry can.
  if (!expired || dialog_) return;
  const std::string path = currentPath_ ? currentPath_() : std::string();
  if (path == "/login" || path == "/splash") return;  // the login page has its own notice
  auto bloc = bloc_;
  QPointer<SessionExpiryGuard> self(this);
  auto* dialog = new AppDialog({.title = "Session Expired",
                                .message = sessionExpiredText(expired->message),
                                .accentColor = kAccent,
                                .gradientColors = {kAccent, kAccent.lighter(120)},
                                .icon = icons::timer(),
                                .actions = QList<DialogAction>{{"Ok", icons::check(), [self, bloc] {
                                  // Closing is skipped when the guard or the dialog is gone; the
                                  // logout still goes out, since the lambda shares ownership of
                                  // the bloc.
                                  if (self && self->dialog_) closeTopRoute(self->dialog_);
                                  bloc->add(LogoutRequested{false, std::nullopt});
                                }, true}}});
  dialog_ = dialog;
  (void)showAppDialog(this, dialog, {.dismissible = false, .closesOnEscape = false});
}

void SessionExpiryGuard::resizeEvent(QResizeEvent*) { child_->setGeometry(rect()); }

}  // namespace tenvora
