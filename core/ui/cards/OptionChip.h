#pragma once
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// A selectable chip: primary tint and border when selected, the highest container colour and a
// divider border otherwise.
class OptionChip : public QWidget {
  Q_OBJECT
 public:
  OptionChip(UiString label, UiIcon icon, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString labelText() const { return label_.text(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  UiString label_;
  UiIcon icon_;
  bool selected_;
  std::function<void()> onTap_;
};

}  // namespace tenvora
