/*
 * Edits and draws a short digit code that grows and shrinks only at its end. Keys, pastes and
 * input-method commits meet in insertText, which keeps the digits and cuts the result to kLength;
 * setCode then writes it to the controller. The text lives in the controller alone, so text set
 * there from elsewhere repaints the cells without starting the animation or running onCompleted.
 */
#include "features/auth/presentation/widgets/CodeEntry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include "core/ui/fields/TextController.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

// Compares with '0' to '9' directly, because QChar::isDigit would also accept the decimal digits
// of other scripts.
QString digitsOf(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out.append(c);
  return out;
}

}  // namespace

CodeEntry::CodeEntry(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), controller_(o_.controller) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setInputMethodHints(Qt::ImhDigitsOnly);
  setCursor(Qt::IBeamCursor);
  digitIn_.setParent(this);
  digitIn_.setStartValue(0.0);
  digitIn_.setEndValue(1.0);
  digitIn_.setDuration(kDigitScaleMs);
  connect(&digitIn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  if (controller_) connect(controller_, &TextController::textChanged, this, qOverload<>(&QWidget::update));
}

QString CodeEntry::code() const { return controller_ ? controller_->text() : QString(); }

// The length is compared before setText, since code() reads the controller. Only typed growth to
// kLength completes: "12345" plus "6" runs onCompleted, while a seventh digit is cut off, leaves
// the text equal and returns at the first line, so completion does not run twice.
void CodeEntry::setCode(const QString& next, bool typed) {
  if (!controller_ || next == code()) return;
  const bool grew = next.size() > code().size();
  controller_->setText(next);
  if (grew) {
    digitIn_.stop();
    digitIn_.start();
  }
  update();
  if (typed && grew && next.size() == kLength && o_.onCompleted) o_.onCompleted();
}

void CodeEntry::insertText(const QString& text) {
  const QString digits = digitsOf(text);
  if (digits.isEmpty()) return;
  setCode((code() + digits).left(kLength), true);
}

// With "123" the next digit goes to cell 3; with six digits the index stays at 5 instead of
// running past the last cell.
int CodeEntry::focusedCell() const { return std::min<int>(int(code().size()), kLength - 1); }

QSize CodeEntry::sizeHint() const {
  return {kLength * o_.cellSize + (kLength - 1) * o_.cellGap, o_.cellSize};
}

void CodeEntry::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    insertText(QGuiApplication::clipboard()->text());
    return;
  }
  if (e->key() == Qt::Key_Backspace) {
    // On an empty code this yields the same empty text, which setCode ignores.
    setCode(code().left(std::max<int>(0, int(code().size()) - 1)), true);
    return;
  }
  // The base class leaves these keys unaccepted, so a parent can use them for focus moves,
  // submitting or closing. Handled below they would be swallowed.
  if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Return ||
      e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    QWidget::keyPressEvent(e);
    return;
  }
  if (!e->text().isEmpty()) insertText(e->text());  // letters and signs carry no digit: nothing changes
}

void CodeEntry::inputMethodEvent(QInputMethodEvent* e) {
  // Only committed text counts; text still being composed is not shown.
  insertText(e->commitString());
  e->accept();
}

QVariant CodeEntry::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImHints) return int(Qt::ImhDigitsOnly);
  return QWidget::inputMethodQuery(query);
}

void CodeEntry::mousePressEvent(QMouseEvent*) { setFocus(Qt::MouseFocusReason); }
void CodeEntry::focusInEvent(QFocusEvent*) { update(); }
void CodeEntry::focusOutEvent(QFocusEvent*) { update(); }

void CodeEntry::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeColors& t = theme();
  const QString digits = code();
  const int total = sizeHint().width();
  // Cells shrink when the widget is narrower than its hint: the defaults want 6 × 56 + 5 × 8 =
  // 376, and at 300 wide each cell is (300 - 40) / 6, about 43.
  const qreal cell = std::min<qreal>(o_.cellSize, (width() - (kLength - 1) * o_.cellGap) / qreal(kLength));
  const qreal used = kLength * cell + (kLength - 1) * o_.cellGap;
  qreal x = (width() - std::min<qreal>(total, used)) / 2.0;
  const qreal y = (height() - cell) / 2.0;
  QFont font = appFont(22, 700);
  for (int i = 0; i < kLength; ++i, x += cell + o_.cellGap) {
    // The inset of 1 keeps the outer half of the 2-wide focus border inside the cell.
    const QRectF box(x + 1, y + 1, cell - 2, cell - 2);
    const bool focused = hasFocus() && i == focusedCell();
    p.setBrush(cardSurfaceColor());
    p.setPen(QPen(focused ? t.primary : t.outline, focused ? 2 : 1));
    p.drawRoundedRect(box, o_.radius, o_.radius);
    if (i >= digits.size()) continue;
    p.save();
    const bool newest = i == digits.size() - 1 && digitIn_.state() == QAbstractAnimation::Running;
    if (newest) {
      const qreal s = digitIn_.currentValue().toReal();
      // Moving the origin to the box centre makes the digit grow from its middle rather than from
      // the widget's corner.
      p.translate(box.center());
      p.scale(s, s);
      p.translate(-box.center());
    }
    p.setFont(font);
    p.setPen(t.onSurface);
    p.drawText(box, Qt::AlignCenter, digits.mid(i, 1));
    p.restore();
  }
}

}  // namespace tenvora
