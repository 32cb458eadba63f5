#pragma once
#include <QWidget>

#include <functional>
#include <string>

namespace tenvora {

class CraftedButton;
class TextView;

// The router's own page for a location it cannot show: no such route, a redirect loop, arguments
// that do not fit, or a page that is not part of this build. One way out: back, or home.
class RouterMessageView : public QWidget {
 public:
  enum class Kind { error, notInBuild };
  RouterMessageView(Kind kind, const std::string& path, std::function<void()> onLeave, QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  CraftedButton* leaveButton() const { return leave_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Kind kind_;
  CraftedButton* leave_ = nullptr;
};

}  // namespace tenvora
