/*
 * Wraps a QLineEdit and keeps it in step with the caller's controller. Typed text goes from
 * textEdited to the controller, whose textChanged leads back to onControllerText(); text set on
 * the controller by other code takes that second half of the path alone. hasText_ caches whether
 * there is text and decides the overlay's hint and the floating label. applyStyle() rebuilds
 * colours, placeholder and height on theme, text and focus changes, and ends in layoutChildren(),
 * which places the parts by hand inside fieldBox_.
 */
#include "core/ui/fields/CraftedTextField.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

#include "core/ui/fields/TextController.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/CssColor.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SmallSpinner.h"

namespace tenvora {
namespace {
constexpr int kPrefixIconSize = 20;
constexpr int kPrefixInset = 8;
constexpr int kSuffixBox = 40;
constexpr int kSpinnerPadding = 13;
constexpr qreal kOverlayTextSize = 14;
constexpr qreal kLineHeight = 1.2;
}  // namespace

// Draws the unit and, while the field is empty, its own hint; takes no pointer input.
class FieldUnitOverlay : public QWidget {
 public:
  explicit FieldUnitOverlay(CraftedTextField* field, QWidget* parent) : QWidget(parent), field_(field) {
    // The overlay covers the whole line edit, so without this it would take the clicks meant for
    // the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& o = field_->o_;
    QPainter p(this);
    const qreal size = o.fontSize > 0 ? o.fontSize : kOverlayTextSize;
    const qreal lineHeight = size * kLineHeight;
    // With the defaults the line starts at (12 + 12) / 2 = 12 and is 14 * 1.2 = 16.8 px high.
    const qreal top = (o.contentPadding.top() + o.contentPadding.bottom()) / 2.0;
    const QRectF line(0, top, width(), lineHeight);
    if (field_->unitShown()) {
      p.setFont(appFont(kOverlayTextSize, 600));
      p.setPen(withOpacity(theme().primary, 0.8));
      // 48 clears the 40 px box of the spinner or suffix view and leaves a gap of 8.
      const qreal right = field_->hasSuffixPart() ? 48 : 12;
      p.drawText(line.adjusted(0, 0, -right, 0), Qt::AlignRight | Qt::AlignVCenter, o.suffixText.text());
    }
    if (field_->overlayHintShown()) {
      p.setFont(appFont(kOverlayTextSize, 700));
      p.setPen(withOpacity(theme().hint, 0.4));
      const qreal left = o.contentPadding.left() + (field_->hasPrefix() ? 24 : 4);
      // Room held back for the unit on the right, so a long hint is elided before it runs under
      // it.
      const qreal keep = field_->unitShown() ? 60 : 0;
      const QRectF area = line.adjusted(left, 0, -keep, 0);
      p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(o.hint.text(), Qt::ElideRight, int(area.width())));
    }
  }

 private:
  CraftedTextField* field_;
};

CraftedTextField::CraftedTextField(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  if (!o_.label.isEmpty()) {
    // The label floats above a field that holds text or the focus, so a filled field keeps its name; its
    // room is kept while it sits inside the empty field, so nothing moves when it rises.
    floatingLabel_ = new TextView(QString(), appFont(12, 600), [this] {
      // The label is created before edit_, so the colour function must cope with a null pointer.
      return edit_ && edit_->hasFocus() ? theme().primary : withOpacity(theme().onSurface, 0.7);
    }, this);
    floatingLabel_->setObjectName("floatingLabel");
    floatingLabel_->setElided(true);
    floatingLabel_->setUiText(o_.label);
    QSizePolicy keep = floatingLabel_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    floatingLabel_->setSizePolicy(keep);
    floatingLabel_->setContentsMargins(4, 0, 4, 0);
    column->addWidget(floatingLabel_);
  }
  fieldBox_ = new QWidget(this);
  edit_ = new QLineEdit(fieldBox_);
  edit_->setProperty("crafted", true);
  edit_->setAlignment(o_.textAlign | Qt::AlignVCenter);
  edit_->setInputMethodHints(o_.keyboardType);
  if (o_.obscureText) edit_->setEchoMode(QLineEdit::Password);
  if (o_.inputFormatter) {
    // Parented to the line edit, so the validator lives exactly as long as the input that uses it.
    o_.inputFormatter->setParent(edit_);
    edit_->setValidator(o_.inputFormatter);
  }
  edit_->installEventFilter(this);

  if (!o_.prefixIcon.isNull()) {
    prefixView_ = new IconView(o_.prefixIcon, kPrefixIconSize, [] { return theme().primary; }, fieldBox_);
  } else if (o_.prefix) {
    prefixView_ = o_.prefix;
    prefixView_->setParent(fieldBox_);
  }
  if (o_.suffix) o_.suffix->setParent(fieldBox_);
  spinner_ = new SmallSpinner([] { return theme().primary; }, fieldBox_);
  overlay_ = new FieldUnitOverlay(this, fieldBox_);
  column->addWidget(fieldBox_);

  error_ = new TextView(QString(), appFont(14), [] { return theme().error; }, this);
  error_->setElided(true);
  error_->hide();
  column->addWidget(error_);

  // textEdited fires for the user's edits but not for setText(), so text coming from the
  // controller is not sent back to it. The controller is updated first, so onChanged can already
  // read the new text there.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (controller_) controller_->setText(text);
    if (o_.onChanged) o_.onChanged(text);
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, &CraftedTextField::applyStyle);
  // A shown error message is asked for again in the new language.
  onTextRefresh(this, [this] {
    applyStyle();
    overlay_->update();
    if (error_->isVisible()) validate();
  });

  setController(o_.controller);
  setFieldEnabled(o_.enabled);
  // setLoading() returns early when nothing changes, so the stored flag is inverted first to force
  // one full pass. With isLoading false it becomes true, and setLoading(false) then hides the
  // spinner, sets the focus policy and lays out the children.
  const bool loading = o_.isLoading;
  o_.isLoading = !loading;
  setLoading(loading);
  applyStyle();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

CraftedTextField::~CraftedTextField() = default;

// The old connection is cut first, so the previous controller can no longer change this field. A
// null controller is accepted and empties the text.
void CraftedTextField::setController(TextController* controller) {
  if (controllerConnection_) disconnect(controllerConnection_);
  controller_ = controller;
  if (controller_)
    controllerConnection_ =
        connect(controller_, &TextController::textChanged, this, &CraftedTextField::onControllerText);
  const QString text = controller_ ? controller_->text() : QString();
  if (edit_->text() != text) edit_->setText(text);
  const bool had = hasText_;
  hasText_ = !text.isEmpty();
  if (had != hasText_) overlay_->update();
  updateFloatingLabel();
}

void CraftedTextField::onControllerText(const QString& text) {
  // During typing the controller returns the text the line edit already holds. Setting it again
  // would move the cursor to the end and drop the selection and undo history.
  if (edit_->text() != text) edit_->setText(text);
  const bool now = !text.isEmpty();
  if (now == hasText_) return;  // keystrokes that keep the field non-empty redraw nothing here
  hasText_ = now;
  ++hasTextFlips_;
  overlay_->update();
  updateFloatingLabel();
}

bool CraftedTextField::labelFloats() const {
  return !o_.label.isEmpty() && (hasText_ || edit_->hasFocus());
}

void CraftedTextField::updateFloatingLabel() {
  if (!floatingLabel_) return;
  floatingLabel_->setVisible(labelFloats());
  // The colour depends on the focus, so a repaint is needed even when the visibility stays the
  // same.
  floatingLabel_->update();
}

void CraftedTextField::setLoading(bool loading) {
  if (loading == o_.isLoading) return;
  o_.isLoading = loading;
  spinner_->setVisible(loading);
  if (o_.suffix) o_.suffix->setVisible(!loading);
  // While loading the whole field is dimmed and takes no pointer input.
  if (loading) {
    auto* dim = new QGraphicsOpacityEffect(fieldBox_);
    dim->setOpacity(0.5);
    fieldBox_->setGraphicsEffect(dim);
  } else {
    fieldBox_->setGraphicsEffect(nullptr);
  }
  fieldBox_->setAttribute(Qt::WA_TransparentForMouseEvents, loading);
  edit_->setAttribute(Qt::WA_TransparentForMouseEvents, loading);
  // The mouse attributes do not stop the Tab key, so the focus policy keeps keyboard focus from
  // moving in while loading.
  edit_->setFocusPolicy(loading ? Qt::NoFocus : Qt::StrongFocus);
  // The room at the right edge depends on whether the spinner, the suffix view or the unit is
  // shown, and loading changes all three.
  layoutChildren();
  overlay_->update();
}

void CraftedTextField::setFieldEnabled(bool enabled) {
  o_.enabled = enabled;
  edit_->setEnabled(enabled);
}

// Judges the controller's text, or the line edit's own when there is no controller. A field
// without a validator passes.
bool CraftedTextField::validate() {
  const auto message = o_.validator ? o_.validator(controller_ ? controller_->text() : edit_->text()) : std::nullopt;
  error_->setPlainText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  edit_->setProperty("error", message.has_value());
  // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the field is
  // unpolished and polished to pick up "error".
  edit_->style()->unpolish(edit_);
  edit_->style()->polish(edit_);
  return !message.has_value();
}

QString CraftedTextField::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

bool CraftedTextField::unitShown() const { return !o_.suffixText.isEmpty() && !o_.isLoading; }

// Loading hides the unit but not this hint, which depends only on a unit being set and the text
// being empty.
bool CraftedTextField::overlayHintShown() const { return !o_.suffixText.isEmpty() && !hasText_; }

void CraftedTextField::applyStyle() {
  const QColor color = o_.textColor.value_or(withOpacity(theme().onSurface, 0.8));
  const QString sheet = QStringLiteral("QLineEdit { color: %1; font-size: %2px; font-weight: %3; padding: 0px; }"
                                       "QLineEdit:focus { padding: 0px; }")
                            .arg(cssRgba(color))
                            .arg(o_.fontSize)
                            .arg(o_.fontWeight);
  // A new sheet polishes the field again; a focus change keeps it as it is.
  if (edit_->styleSheet() != sheet) edit_->setStyleSheet(sheet);
  QFont f = appFont(o_.fontSize, o_.fontWeight);
  edit_->setFont(f);
  // Without a unit the hint is the field's own placeholder; the label stands in while unfocused.
  const QString placeholder =
      o_.suffixText.isEmpty() ? (o_.label.isEmpty() || edit_->hasFocus() ? o_.hint : o_.label).text() : QString();
  // Empty when there is a unit, because the overlay draws the hint then and two would overlap.
  edit_->setPlaceholderText(placeholder);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::PlaceholderText, !o_.label.isEmpty() && !edit_->hasFocus()
                                              ? withOpacity(theme().onSurface, 0.7)
                                              : theme().hint);
  edit_->setPalette(pal);
  // Adding 0.5 before the cast rounds to the nearest pixel. The defaults give 16.8 + 24 + 2 =
  // 42.8, so 43, which the minimum lifts to 44; a font size of 20 gives 50.
  const int height = int(o_.fontSize * kLineHeight + o_.contentPadding.top() + o_.contentPadding.bottom() + 2 + 0.5);
  fieldBox_->setFixedHeight(std::max(height, 44));
  layoutChildren();
  overlay_->update();
}

void CraftedTextField::layoutChildren() {
  const int w = fieldBox_->width() > 0 ? fieldBox_->width() : width();
  const int h = fieldBox_->height();
  edit_->setGeometry(0, 0, w, h);
  overlay_->setGeometry(0, 0, w, h);
  int left = o_.contentPadding.left();
  if (prefixView_) {
    const QSize s = prefixView_->sizeHint();
    prefixView_->setGeometry(kPrefixInset, (h - s.height()) / 2, s.width(), s.height());
    // Text starts right of the prefix: with a padding of 12 and a 20 px wide prefix this is
    // max(36, 32) = 36. A wider prefix, say 40 px, takes over with 52.
    left = std::max(left + 24, kPrefixInset + s.width() + 4);
  }
  int right = o_.contentPadding.right();
  if (o_.isLoading) {
    const int side = spinner_->width();
    spinner_->move(w - kSpinnerPadding - side, (h - side) / 2);
    right = kSuffixBox;
  } else if (o_.suffix) {
    const QSize s = o_.suffix->sizeHint().boundedTo(QSize(kSuffixBox, kSuffixBox));
    // Centres the view in the 40 px box at the right edge: one 24 px wide starts at w - 40 + 8.
    o_.suffix->setGeometry(w - kSuffixBox + (kSuffixBox - s.width()) / 2, (h - s.height()) / 2, s.width(), s.height());
    right = kSuffixBox;
  }
  // Keeps typed text from running under the unit: a padding of 12 and a unit 30 px wide reserve 50
  // px.
  if (unitShown()) right += QFontMetrics(appFont(kOverlayTextSize, 600)).horizontalAdvance(o_.suffixText.text()) + 8;
  edit_->setTextMargins(left - 1, 0, right - 1, 0);
  // Stacking order matters: the overlay must lie above the line edit to be seen, and the prefix,
  // spinner and suffix above the overlay.
  overlay_->raise();
  if (prefixView_) prefixView_->raise();
  spinner_->raise();
  if (o_.suffix) o_.suffix->raise();
}

bool CraftedTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Placeholder, its colour and the label depend on focus. The event is then passed on, so the
    // line edit still handles it.
    applyStyle();
    updateFloatingLabel();
  }
  return QWidget::eventFilter(watched, event);
}

void CraftedTextField::resizeEvent(QResizeEvent*) { layoutChildren(); }

bool validateFields(const QList<CraftedTextField*>& fields) {
  bool ok = true;
  // validate() stands left of &&, so it runs even after an earlier field has failed. Swapped, the
  // later messages would not appear.
  for (CraftedTextField* field : fields) ok = field->validate() && ok;
  return ok;
}

}  // namespace tenvora
