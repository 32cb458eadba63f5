#pragma once
#include <QWidget>

#include <functional>

#include "core/ui/theme/ColorRef.h"

namespace tenvora {

class TextView;

// A text button shrunk to its caption (padding 8 × 4, no minimum size); without an action it is
// disabled and drawn in the disabled colour.
class CompactTextButton : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString textKey{};  // shown through translate() and re-read on a language change
    std::function<void()> onPressed{};
    qreal fontSize = 14;
    int fontWeight = 500;
    bool underline = false;
    bool elide = false;
    ColorRef color{};  // default: the primary colour
  };
  explicit CompactTextButton(Options options, QWidget* parent = nullptr);

  bool isActive() const { return static_cast<bool>(o_.onPressed); }
  TextView* label() const { return label_; }
  void click();

 protected:
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  Options o_;
  TextView* label_;
  bool pressed_ = false;
};

}  // namespace tenvora
