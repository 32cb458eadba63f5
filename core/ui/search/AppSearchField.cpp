/*
 * Builds a search row and keeps its visible state in one place, refresh(). Typing goes from the
 * line edit to the controller and then to onChanged, while text set on the controller comes back
 * through onControllerText into the line edit. Changes of theme, focus, controller text and filter
 * state all end in refresh(), which sets visibility, button looks and text style. The rounded box
 * behind the children is drawn separately in paintEvent, from the same focus state.
 */
#include "core/ui/search/AppSearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/search/RoundToggleButton.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

const QColor kRestGrey(0x75, 0x75, 0x75);

QString rgba(const QColor& c) {
  // The four channels are integers from 0 to 255, so kRestGrey becomes rgba(117,117,117,255).
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

Brightness brightness() { return theme().dark ? Brightness::dark : Brightness::light; }

// The search glyph with 8 of padding on both sides.
class SearchGlyph : public QWidget {
 public:
  explicit SearchGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(8 + 24 + 8, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, QRectF(8, 0, 24, 24), icons::search(), theme().icon);
  }
};

}  // namespace

AppSearchField::AppSearchField(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  ensureControlAssets();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(48);
  row_ = new QHBoxLayout(this);
  // Margins that are all zero count as not given, and the 4 on the left applies.
  row_->setContentsMargins(o_.padding.isNull() ? QMargins(4, 0, 0, 0) : o_.padding);
  row_->setSpacing(0);
  row_->addWidget(new SearchGlyph(this));
  edit_ = new QLineEdit(this);
  edit_->setPlaceholderText(o_.hint.text());
  edit_->setFrame(false);
  edit_->setTextMargins(0, 0, 0, 0);
  edit_->installEventFilter(this);
  // The hint is resolved again on each refresh of the texts, since the line edit keeps only the
  // string it was given.
  onTextRefresh(edit_, [this] { edit_->setPlaceholderText(o_.hint.text()); });
  row_->addWidget(edit_, 1);

  if (o_.showFilterToggle) {
    row_->addSpacing(4);
    // The icon is provisional: the first refresh(), run by setController below, picks it from
    // filterActive.
    filter_ = new RoundToggleButton(icons::filterOff(), 18, [this] { pressFilterToggle(); }, this);
    row_->addWidget(filter_);
    filterRightSpace_ = new QWidget(this);
    filterRightSpace_->setFixedWidth(4);
    row_->addWidget(filterRightSpace_);
  }
  auto* clearLeft = new QWidget(this);
  clearLeft->setFixedWidth(4);
  row_->addWidget(clearLeft);
  clear_ = new RoundToggleButton(icons::close(), 20, [this] { pressClear(); }, this);
  // The button calls both functions when it paints, so a new theme colour needs a repaint and no
  // new look.
  clear_->setLook(icons::close(), [] { return theme().primaryColor; },
                  [] { return std::optional<QColor>(withOpacity(theme().primaryColor, 0.12)); });
  row_->addWidget(clear_);
  auto* clearRight = new QWidget(this);
  clearRight->setFixedWidth(8);
  row_->addWidget(clearRight);
  // refresh() finds the two spacers by these names, so a rename has to be made there as well.
  clearLeft->setObjectName("clearLeft");
  clearRight->setObjectName("clearRight");

  // textEdited is emitted for the user's edits but not for setText, so text coming from the
  // controller neither loops back nor calls onChanged.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (controller_) controller_->setText(text);
    if (o_.onChanged) o_.onChanged(text);
  });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    if (o_.onSubmitted) o_.onSubmitted(edit_->text());
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, &AppSearchField::refresh);
  // Has to follow the creation of the children, because it runs refresh(), which uses edit_ and
  // clear_ without a null check.
  setController(o_.controller);
  if (o_.autofocus) edit_->setFocus();
}

AppSearchField::~AppSearchField() {
  if (connection_) disconnect(connection_);
}

void AppSearchField::setController(TextController* controller) {
  // The previous controller is let go first, so its later changes no longer reach this field. A
  // null controller empties the line edit.
  if (connection_) disconnect(connection_);
  controller_ = controller;
  if (controller_) connection_ = connect(controller_, &TextController::textChanged, this, &AppSearchField::onControllerText);
  onControllerText(controller_ ? controller_->text() : QString());
}

void AppSearchField::onControllerText(const QString& text) {
  // Skipping equal text keeps the cursor in place while the user types in the middle: setText
  // would move it to the end.
  if (edit_->text() != text) edit_->setText(text);
  refresh();
}

void AppSearchField::setFilterActive(bool active) {
  o_.filterActive = active;
  refresh();
}

// Asks for the button's own hidden flag, not isVisible(), so the answer also holds before the
// window is shown.
bool AppSearchField::clearShown() const { return !clear_->isHidden(); }
bool AppSearchField::filterToggleShown() const { return filter_ != nullptr; }
int AppSearchField::filterToggleRightSpace() const {
  return filterRightSpace_ && !filterRightSpace_->isHidden() ? filterRightSpace_->width() : 0;
}

void AppSearchField::pressClear() {
  if (controller_) controller_->clear();
  edit_->clear();
  refresh();
  // Clearing the line edit in code does not emit textEdited, so the caller is told here.
  if (o_.onChanged) o_.onChanged(QString());
}

void AppSearchField::pressFilterToggle() {
  // Only proposes the opposite state. The look stays as it is until setFilterActive is called.
  if (o_.onFilterToggle) o_.onFilterToggle(!o_.filterActive);
}

void AppSearchField::refresh() {
  // The controller's text decides, not the line edit's, so without a controller the clear button
  // stays hidden.
  const bool hasText = controller_ && !controller_->text().isEmpty();
  for (const char* name : {"clearLeft", "clearRight"})
    if (auto* w = findChild<QWidget*>(name)) w->setVisible(hasText);
  clear_->setVisible(hasText);
  if (filter_) {
    const bool active = o_.filterActive;
    filter_->setLook(active ? icons::filter() : icons::filterOff(),
                     [active] { return active ? theme().primaryColor : theme().icon; },
                     [active] {
                       return active ? std::optional<QColor>(withOpacity(theme().primaryColor, 0.12)) : std::nullopt;
                     });
    setToolTipText(filter_, active ? "filterActive" : "filterInactive");
    // With text, clearLeft brings its own 4, so this spacer gives way and the gap between the two
    // buttons is 4, not 8.
    filterRightSpace_->setVisible(!hasText);
  }
  const ThemeColors& c = theme();
  const bool focused = edit_->hasFocus();
  const bool disabled = !isEnabled();
  // Disabled wins over focus, and focus over the resting grey.
  const QColor text = disabled ? c.disabled : focused ? c.primary : kRestGrey;
  edit_->setFont(appFont(14, 600));
  edit_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}").arg(rgba(text)));
  update();
}

bool AppSearchField::eventFilter(QObject* watched, QEvent* event) {
  // The focus sits on the inner line edit, but the text colour and the border around it depend on
  // it. The event is only observed and still reaches the line edit.
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refresh();
  return QWidget::eventFilter(watched, event);
}

void AppSearchField::paintEvent(QPaintEvent*) {
  const ThemeColors& c = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool focused = edit_->hasFocus();
  const qreal width = o_.showBorder ? (focused ? 1.5 : 1) : 0;
  // A stroke is centred on its path, so the box shrinks by half the pen width to keep the outline
  // inside the widget: 0.75 on each side for 1.5.
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  const QPainterPath path = roundedPath(box, o_.borderRadius);
  p.fillPath(path, cardSurfaceColor(brightness()));
  if (!o_.showBorder) return;
  const QColor outline = !isEnabled() ? c.disabled : withOpacity(c.primary, focused ? 0.8 : 0.3);
  p.setPen(QPen(outline, width));
  p.drawPath(path);
}

}  // namespace tenvora
