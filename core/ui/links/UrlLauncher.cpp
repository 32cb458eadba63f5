#include "core/ui/links/UrlLauncher.h"

#include <QDesktopServices>

namespace tenvora {
namespace {
std::shared_ptr<UrlLauncher>& slot() {
  static std::shared_ptr<UrlLauncher> launcher = std::make_shared<DesktopUrlLauncher>();
  return launcher;
}
}  // namespace

QCoro::Task<bool> DesktopUrlLauncher::canLaunch(QUrl url) { co_return url.isValid() && !url.scheme().isEmpty(); }

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url, LaunchMode) {
  // The desktop has no in-application browser: both modes hand the address to its handler.
  co_return QDesktopServices::openUrl(url);
}

UrlLauncher& urlLauncher() { return *slot(); }
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) {
  slot() = launcher ? std::move(launcher) : std::make_shared<DesktopUrlLauncher>();
}

}  // namespace tenvora
