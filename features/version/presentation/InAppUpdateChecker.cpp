#include "features/version/presentation/InAppUpdateChecker.h"

#include <QPointer>

#include "features/version/domain/VersionGate.h"
#include "features/version/presentation/UpdateDialog.h"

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
