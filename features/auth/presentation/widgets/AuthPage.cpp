/*
 * Connects a page to the shared AuthBloc. Incoming states first update the loading buttons and
 * then reach the derived page's onAuthState(); send() records which answer the page waits for, and
 * the settle methods clear that record before they show a toast. The bloc in the context must be
 * set, because the constructor already subscribes to it.
 */
#include "features/auth/presentation/widgets/AuthPage.h"

#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/l10n/Translate.h"
#include "core/ui/messages/ToastView.h"
#include "features/auth/data/AuthGuard.h"
#include "features/auth/presentation/widgets/AuthAssets.h"

namespace tenvora {

void AuthPage::setPrimaryAction(CraftedButton* button) {
  loadingButtons_.append(button);
  setDefaultAction(this, button);
}

AuthPage::AuthPage(AuthPageContext context, QWidget* parent) : QWidget(parent), ctx_(std::move(context)) {
  ensureAuthAssets();
  // The listener holds a QPointer, not a bare this, so a state delivered after the page is gone is
  // ignored.
  QPointer<AuthPage> self(this);
  states_ = bloc().listen([self](const AuthState& state) {
    if (!self) return;
    self->updateLoading(std::holds_alternative<AuthLoading>(state));
    self->onAuthState(state);
  });
}

AuthPage::~AuthPage() = default;

void AuthPage::send(AuthEvent event, Waiting waitFor) {
  // Set before the event is added, so that a state emitted at once already finds the page waiting.
  waiting_ = waitFor;
  bloc().add(std::move(event));
}

bool AuthPage::readyToSubmit(const QList<CraftedTextField*>& fields) const {
  // The loading test comes first, so no field is checked while a request runs.
  return !isLoadingState() && validateFields(fields);
}

void AuthPage::settleWithSuccess(const QString& text) {
  stopWaiting();
  successToast(text);
}

void AuthPage::settleWithWarning(const QString& text) {
  stopWaiting();
  warningToast(text);
}

void AuthPage::settleWithError(const QString& text) {
  stopWaiting();
  errorToast(text);
}

void AuthPage::setBody(QWidget* body) {
  // Call this once per page: Qt does not replace a layout that a widget already has.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
}

void AuthPage::updateLoading(bool loading) {
  for (const auto& button : loadingButtons_)
    if (button) button->setLoading(loading);
}

void AuthPage::successToast(const QString& text) { showToast(toastHost_ ? toastHost_.data() : this, text); }
void AuthPage::warningToast(const QString& text) {
  showToast(toastHost_ ? toastHost_.data() : this, text, {.isWarning = true});
}
void AuthPage::errorToast(const QString& text) {
  // An installed copy may be pointed at a backend that is not there: say which one it tried.
  const auto& address = ctx_.services.backendAddress;
  QString shown = text;
  // The address is added on a line of its own, and only for a network failure with a known,
  // non-empty address; other messages stay unchanged.
  if (address && isNetworkFailureText(text.toStdString()))
    if (const std::string url = address(); !url.empty())
      shown += QStringLiteral("\n") + translate(QStringLiteral("backendUnreachable"), {},
                                                 {{QStringLiteral("address"), QString::fromStdString(url)}});
  showToast(toastHost_ ? toastHost_.data() : this, shown, {.isError = true});
}

void AuthPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // exchange() returns the old flag, so the first show goes on and later ones stop here.
  if (std::exchange(firstFrameDone_, true)) return;
  // A page opened during a running request may have missed its AuthLoading state, so the buttons
  // take it from the bloc here.
  updateLoading(isLoadingState());
  QPointer<AuthPage> self(this);
  // The zero timer puts onFirstFrame() off until control is back in the event loop, after this
  // show has been handled.
  QTimer::singleShot(0, this, [self] {
    if (self) self->onFirstFrame();
  });
}

std::string trimmedText(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace tenvora
