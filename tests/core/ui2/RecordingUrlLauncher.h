#pragma once
#include <QStringList>

#include "core/ui/links/UrlLauncher.h"

namespace tenvora::test {

// Answers canLaunch from a list of openable schemes and records what would have been opened.
class RecordingUrlLauncher final : public UrlLauncher {
 public:
  QStringList openableSchemes{"https", "mailto", "tel", "sms", "http", "file", "javascript"};
  QStringList asked;
  QStringList launched;
  std::vector<LaunchMode> modes;

  QCoro::Task<bool> canLaunch(QUrl url) override {
    asked << url.toString();
    co_return openableSchemes.contains(url.scheme().toLower());
  }
  QCoro::Task<bool> launch(QUrl url, LaunchMode mode) override {
    launched << url.toString();
    modes.push_back(mode);
    co_return true;
  }
};

}  // namespace tenvora::test
