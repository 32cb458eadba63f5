#pragma once
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "core/ui/fields/TextController.h"

namespace tenvora {

// The six cells of an e-mailed code, one digit each. Only digits are taken, typed or pasted (a
// pasted text gives its first six digits); filling the sixth cell runs onCompleted.
class CodeEntry : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLength = 6;
  static constexpr int kDigitScaleMs = 180;
  struct Options {
    TextController* controller = nullptr;  // required; stays the caller's
    std::function<void()> onCompleted{};
    int cellSize = 56;
    int cellGap = 8;
    qreal radius = 12;
  };
  explicit CodeEntry(Options options, QWidget* parent = nullptr);

  QString code() const;
  // Takes the digits of the text after the ones already typed (as a paste does).
  void insertText(const QString& text);
  // The cell the next digit goes to while the entry has focus (the last one when full).
  int focusedCell() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void inputMethodEvent(QInputMethodEvent*) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  void setCode(const QString& code, bool typed);
  Options o_;
  QPointer<TextController> controller_;
  QVariantAnimation digitIn_;
};

}  // namespace tenvora
