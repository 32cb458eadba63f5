#pragma once
#include <QCoroTask>
#include <QUrl>

#include <memory>

namespace tenvora {

enum class LaunchMode { externalApplication, platformDefault };

// The operating system's handling of addresses; tests record instead of launching.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
  virtual QCoro::Task<bool> launch(QUrl url, LaunchMode mode) = 0;
};

// QDesktopServices: every handled address goes to the default browser or mail program.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> canLaunch(QUrl url) override;
  QCoro::Task<bool> launch(QUrl url, LaunchMode mode) override;
};

UrlLauncher& urlLauncher();
void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);  // null: the desktop one

}  // namespace tenvora
