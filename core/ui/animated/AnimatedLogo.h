#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace tenvora {

// Moves its child gently up and down without end.
class AnimatedLogo : public QWidget {
  Q_OBJECT
 public:
  explicit AnimatedLogo(QWidget* child, qreal amplitude = 10, std::chrono::milliseconds period = std::chrono::seconds(3),
                        QWidget* parent = nullptr);
  qreal offset() const { return float_->currentValue().toReal(); }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void place();
  QWidget* child_;
  qreal amplitude_;
  QVariantAnimation* float_;
};

// Wraps a form field so that a replacement with another identity slides up and fades in.
class AnimatedFieldWrapper : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSwitchMs = 300;
  explicit AnimatedFieldWrapper(QWidget* child, QString identity, QWidget* parent = nullptr);
  // The same identity keeps the shown field (no animation); another one animates the swap.
  void setChild(QWidget* child, const QString& identity);
  QWidget* child() const { return child_; }
  bool isSwitching() const { return switching_ != nullptr; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget* child_;
  QString identity_;
  QAbstractAnimation* switching_ = nullptr;
};

}  // namespace tenvora
