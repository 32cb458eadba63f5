#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace tenvora {

// The small button that hides or shows a password field's text: tinted while the text is hidden,
// plain while shown; a change fades and scales the other eye in.
class PasswordField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBoxSize = 32;
  static constexpr int kSwitchMs = 300;
  struct Options {
    bool obscured = true;
    std::function<void()> onToggle{};
    int size = kBoxSize;
    qreal iconFactor = 0.6;  // of the box
    qreal minIcon = 14, maxIcon = 24;
  };
  explicit PasswordField(Options options, QWidget* parent = nullptr);

  bool isObscured() const { return o_.obscured; }
  void setObscured(bool obscured);
  qreal iconSize() const;
  void click();
  QSize sizeHint() const override { return {o_.size, o_.size}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  Options o_;
  QVariantAnimation switch_;
};

}  // namespace tenvora
