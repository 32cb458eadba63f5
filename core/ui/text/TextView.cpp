#include "core/ui/text/TextView.h"

#include <QPainter>

#include "core/ui/text/UiText.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// The font is read once the label exists: before that the widget has none.
TextView::TextView(QWidget* parent) : QLabel(parent), color_([] { return theme().onSurface; }) {
  setTextFormat(Qt::PlainText);
  applyColor();
  connect(&UiTheme::instance(), &UiTheme::changed, this, &TextView::applyColor);
}

TextView::TextView(const QString& text, QFont font, std::function<QColor()> color, QWidget* parent)
    : QLabel(parent), color_(std::move(color)) {
  setTextFormat(Qt::PlainText);
  setFont(font);
  QLabel::setText(text);
  applyColor();
  connect(&UiTheme::instance(), &UiTheme::changed, this, &TextView::applyColor);
}

void TextView::setPlainText(const QString& text) {
  source_ = {};
  textsSubscription_.reset();
  QLabel::setText(text);
}

void TextView::setTextKey(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  setUiText(UiString::key(key, positional, named));
}

void TextView::setUiText(UiString text) {
  if (!text.followsLanguage()) {
    setPlainText(text.text());
    return;
  }
  source_ = std::move(text);
  rereadKey();
  if (!textsSubscription_.active()) textsSubscription_ = onUiTextsChanged([this] { rereadKey(); });
}

void TextView::rereadKey() {
  const QString next = source_.text();
  if (next != QLabel::text()) QLabel::setText(next);
}

TextView* newTextView(UiString text, QFont font, std::function<QColor()> color, QWidget* parent) {
  auto* view = new TextView({}, std::move(font), std::move(color), parent);
  view->setUiText(std::move(text));
  return view;
}

void TextView::setColor(std::function<QColor()> color) {
  color_ = std::move(color);
  applyColor();
}

void TextView::setElided(bool elided) {
  elided_ = elided;
  if (elided) setWordWrap(false);
  updateGeometry();
  update();
}

void TextView::setLetterSpacing(qreal pixels) {
  QFont f = font();
  f.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
  setFont(f);
}

QColor TextView::currentColor() const { return color_ ? color_() : theme().onSurface; }

void TextView::applyColor() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, currentColor());
  pal.setColor(QPalette::Text, currentColor());
  setPalette(pal);
  update();
}

QSize TextView::minimumSizeHint() const {
  if (!elided_) return QLabel::minimumSizeHint();
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(QStringLiteral("…")) + 2, fm.height()};
}

QSize TextView::sizeHint() const {
  if (!elided_) return QLabel::sizeHint();
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {fm.horizontalAdvance(text()) + 2 + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

void TextView::paintEvent(QPaintEvent* event) {
  if (!elided_) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.setPen(currentColor());
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  p.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}

}  // namespace tenvora
