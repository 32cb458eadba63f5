#include "app/version/InAppUpdateChecker.h"

#include <QPointer>

#include "app/version/UpdateDialog.h"
#include "app/version/VersionGate.h"

namespace tenvora {

QCoro::Task<> InAppUpdateChecker::check(QWidget* context) {
  QPointer<QWidget> anchor = context;
  if (!anchor) co_return;
  const auto check = check_;  // the checker may go away while the check runs
  const auto result = co_await (*check)();
  if (!anchor) co_return;
  if (auto prompt = updatePromptFor(result)) co_await showUpdateDialog(anchor, std::move(*prompt));
}

}  // namespace tenvora
