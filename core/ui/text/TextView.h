#pragma once
#include <QLabel>
#include <QMap>
#include <QStringList>

#include <functional>

#include "core/foundation/Broadcast.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// The kit's label: always plain text (user and backend text is never rich text), its colour
// re-read from the theme, and, when given a key or a text function, its text re-read on every text refresh.
class TextView : public QLabel {
  Q_OBJECT
 public:
  explicit TextView(QWidget* parent = nullptr);
  TextView(const QString& text, QFont font, std::function<QColor()> color, QWidget* parent = nullptr);

  // A finished text, shown as given.
  void setPlainText(const QString& text);
  // A text key, looked up now and again on each text refresh.
  void setTextKey(const QString& key, const QStringList& positional = {}, const QMap<QString, QString>& named = {});
  // A key, a text function or user data (UiString::plain), re-read on each text refresh.
  void setUiText(UiString text);
  void setColor(std::function<QColor()> color);
  // One line with an ellipsis at the end instead of growing or wrapping.
  void setElided(bool elided);
  // Letter spacing in pixels.
  void setLetterSpacing(qreal pixels);
  QColor currentColor() const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyColor();
  void rereadKey();
  std::function<QColor()> color_;
  UiString source_;
  Subscription textsSubscription_;
  bool elided_ = false;
};

// A label whose text (a key, a text function or user data) is re-read on each text refresh.
TextView* newTextView(UiString text, QFont font, std::function<QColor()> color, QWidget* parent = nullptr);

}  // namespace tenvora
