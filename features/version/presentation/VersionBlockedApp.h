#pragma once
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tenvora {

class CraftedButton;
class TextView;

// Runs instead of the application when this build is switched off: a message, a way to the
// download and a way out. It has its own fixed look (outside the app theme) and English texts.
class VersionBlockedApp : public QWidget {
 public:
  struct Actions {
    std::function<bool(const std::optional<std::string>&)> openDownload;  // default: the browser, https only
    std::function<void()> exitApp;                                        // default: exit code 0
  };

  VersionBlockedApp(QString message, std::optional<std::string> downloadUrl, Actions actions = {},
                    QWidget* parent = nullptr);

  CraftedButton* upgradeButton() const { return upgrade_; }
  CraftedButton* exitButton() const { return exit_; }
  TextView* messageView() const { return message_; }
  // #2196F3 in a light system theme, #448AFF in a dark one.
  QColor primaryColor() const;

 private:
  std::optional<std::string> downloadUrl_;
  Actions actions_;
  CraftedButton* upgrade_ = nullptr;
  CraftedButton* exit_ = nullptr;
  TextView* message_ = nullptr;
};

}  // namespace tenvora
