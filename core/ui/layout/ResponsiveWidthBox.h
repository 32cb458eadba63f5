#pragma once
#include <QMargins>
#include <QWidget>
#include <optional>

namespace tenvora {

// Page content limited in width and centred: at most maxWidth, else the window class's limit (1200
// from 600 wide, 600 below), which follows the window as it resizes. The padding surrounds the
// limited box.
class ResponsiveWidthBox : public QWidget {
 public:
  ResponsiveWidthBox(QWidget* child, std::optional<int> maxWidth = std::nullopt, QMargins padding = {},
                     QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  int widthLimit() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  std::optional<int> maxWidth_;
};

}  // namespace tenvora
