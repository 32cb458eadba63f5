/*
 * Shows one value as a header row that opens its editor beneath it, with one list of open fields
 * shared by the whole process. A tap closes the other listed fields, flips this one, then tells
 * the owner. buildEditor() turns the variant in o_.editor into a widget under editorArea_. State
 * changes end in refresh(), which derives visibility, text, margins and the fade from isEditing_,
 * valueText_ and editor_, so those must be set before it runs.
 */
#include "core/ui/expansion/TitledValueField.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

constexpr int kFadeMs = 200;
const QColor kInfoGrey(0x75, 0x75, 0x75);
const QColor kDividerGrey(0x9E, 0x9E, 0x9E);
const QColor kErrorRed(0xF4, 0x43, 0x36);

// Entries turn null when their widget is destroyed, so readers must test them.
std::vector<QPointer<TitledValueField>>& openFields() {
  static std::vector<QPointer<TitledValueField>> list;
  return list;
}

Brightness brightness() { return theme().dark ? Brightness::dark : Brightness::light; }

// The pill of the shown value.
class ValueChip : public TextView {
 public:
  using TextView::TextView;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(theme().primaryColor, 0.1));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    // Qt allows one active painter per widget, so this one must end before the base class paints
    // the text.
    p.end();
    TextView::paintEvent(e);
  }
};

// The icon on its tinted square.
class IconBox : public QWidget {
 public:
  IconBox(UiIcon icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) { setFixedSize(36, 36); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = contrastForegroundColor(brightness());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(fg, 0.1));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // A 20 px icon in the fixed 36 px square leaves (36 - 20) / 2 = 8 px on each side.
    paintIcon(p, QRectF(8, 8, 20, 20), icon_, fg);
  }

 private:
  UiIcon icon_;
};

}  // namespace

// Returns a copy, so tap() can walk it while listEditing() erases from the shared list.
std::vector<TitledValueField*> TitledValueField::editingFields() {
  std::vector<TitledValueField*> out;
  for (const auto& f : openFields())
    if (f) out.push_back(f.data());
  return out;
}

// isEditing_ and valueText_ are read from o_, so o_ must stay declared before them in the class.
TitledValueField::TitledValueField(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), isEditing_(o_.isEditing), valueText_(o_.value) {
  ensureControlAssets();
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);

  header_ = new QWidget(this);
  header_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  iconBox_ = new IconBox(o_.icon, header_);
  row->addWidget(iconBox_);
  title_ = new TextView({}, textFont(TextRole::titleSmall, 600), [] { return theme().onSurface; }, header_);
  title_->setUiText(o_.title);
  title_->setElided(true);
  row->addWidget(title_, 0);
  if (!o_.description.isEmpty()) {
    auto* mark = new IconView(icons::info(), 16, [] { return kInfoGrey; }, header_);
    setToolTipText(mark, o_.description);
    setToolTipText(title_, o_.description);
    infoMark_ = mark;
    row->addWidget(mark);
  }
  row->addStretch(1);
  chip_ = new ValueChip(QString(), textFont(TextRole::bodyMedium, 600), [] { return theme().primaryColor; }, header_);
  chip_->setContentsMargins(12, 4, 12, 4);
  chip_->setAlignment(Qt::AlignCenter);
  row->addWidget(chip_);
  column->addWidget(header_);

  editorArea_ = new QWidget(this);
  auto* editorColumn = new QVBoxLayout(editorArea_);
  editorColumn->setContentsMargins(o_.editorPadding.left(), o_.editorPadding.top() + 4, o_.editorPadding.right(),
                                   o_.editorPadding.bottom());
  column->addWidget(editorArea_);
  buildEditor();
  if (isEditing_) listEditing(true);
  setCursor(Qt::PointingHandCursor);
  onTextRefresh(this, [this] { refresh(); });
  refresh();
}

TitledValueField::~TitledValueField() { listEditing(false); }

void TitledValueField::listEditing(bool editing) {
  auto& list = openFields();
  // Dead entries and this field go first, so listing an open field twice still leaves one entry.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& f) { return !f || f == this; }), list.end());
  if (editing) list.push_back(this);
}

void TitledValueField::buildEditor() {
  if (editor_) {
    editor_->hide();
    // deleteLater() keeps the old editor alive until the event loop runs again, so one of its own
    // signals may ask for the swap.
    editor_->deleteLater();
    editor_ = nullptr;
  }
  // Both are children of the date editor's box and die with it, so the pointers are dropped here.
  datePicker_ = nullptr;
  dateError_ = nullptr;
  unit_.reset();
  if (auto* text = std::get_if<CraftedTextField::Options>(&o_.editor)) {
    CraftedTextField::Options plain;
    plain.controller = text->controller;
    plain.validator = text->validator;
    plain.hint = text->hint;
    plain.prefixIcon = text->prefixIcon;
    plain.keyboardType = text->keyboardType;
    plain.inputFormatter = text->inputFormatter;
    plain.suffixText = text->suffixText;
    plain.textAlign = Qt::AlignLeft;
    text->inputFormatter = nullptr;  // now owned by the copy
    if (!text->suffixText.isEmpty()) unit_ = text->suffixText.text();
    editor_ = new CraftedTextField(plain, editorArea_);
  } else if (auto* date = std::get_if<TitledDateEditor>(&o_.editor)) {
    dateValue_ = date->initialValue;
    auto* box = new QWidget(editorArea_);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QPointer<TitledValueField> self(this);
    // Without a date the picker starts on today, while dateValue_ stays empty so the validator
    // still sees a missing date.
    datePicker_ = new CraftedDatePicker({.initialDate = dateValue_ ? *dateValue_ : todayInCalendar(),
                                         .onDateChanged = [self](const DateTime& d) {
                                           if (self) self->datePicked(d);
                                         },
                                         .hint = "Select Date"},
                                        box);
    column->addWidget(datePicker_);
    dateError_ = new TextView(QString(), appFont(12), [] { return kErrorRed; }, box);
    column->addWidget(dateError_);
    editor_ = box;
    checkDate();
  } else if (auto* widget = std::get_if<QWidget*>(&o_.editor); widget && *widget) {
    editor_ = *widget;
    // The area now owns the widget, and a later setEditor() deletes it. A null pointer skips this
    // branch and leaves editor_ null, which keeps the area closed.
    editor_->setParent(editorArea_);
  }
  if (editor_) editorArea_->layout()->addWidget(editor_);
}

void TitledValueField::checkDate() {
  if (!dateError_) return;
  const auto* editor = std::get_if<TitledDateEditor>(&o_.editor);
  const std::optional<QString> error = editor && editor->validator ? editor->validator(dateValue_) : std::nullopt;
  dateError_->setPlainText(error.value_or(QString()));
  dateError_->setVisible(error.has_value());
}

// The date is stored before checkDate(), which validates dateValue_. o_.value is left alone, so an
// owner repeating its old value through setValue() does not overwrite the pick.
void TitledValueField::datePicked(const DateTime& date) {
  valueText_ = formatAppDate(date);
  dateValue_ = date;
  checkDate();
  if (auto* editor = std::get_if<TitledDateEditor>(&o_.editor); editor && editor->onChanged) editor->onChanged(date);
  refresh();
}

QString TitledValueField::shownValue() const {
  const QString notSet = uiText("notSet");
  if (valueText_.isEmpty()) return notSet;
  // With the unit "sqm", "120" is shown as "120 sqm"; a value that already equals the not-set text
  // gets no unit.
  if (unit_) return valueText_ == notSet ? valueText_ : valueText_ + " " + *unit_;
  return valueText_;
}

void TitledValueField::setValue(const QString& value) {
  if (value == o_.value) return;
  o_.value = value;
  valueText_ = value;
  refresh();
}

void TitledValueField::setEditing(bool editing) {
  // Compared with the owner's last input rather than isEditing_, so repeating that input leaves a
  // state reached by a tap. No onEditingChanged is sent from here.
  if (editing == o_.isEditing) return;
  o_.isEditing = editing;
  isEditing_ = editing;
  listEditing(editing);
  refresh();
}

void TitledValueField::setEditor(TitledEditor editor) {
  o_.editor = std::move(editor);
  buildEditor();
  refresh();
}

void TitledValueField::tap() {
  for (TitledValueField* other : editingFields()) {
    if (other == this) continue;
    // Each other field is closed, unlisted and redrawn before its owner is told, so the callback
    // finds it already closed.
    other->isEditing_ = false;
    other->listEditing(false);
    other->refresh();
    if (other->o_.onEditingChanged) other->o_.onEditingChanged(false);
  }
  isEditing_ = !isEditing_;
  listEditing(isEditing_);
  refresh();
  if (o_.onEditingChanged) o_.onEditingChanged(isEditing_);
}

void TitledValueField::refresh() {
  iconBox_->setVisible(!isEditing_);
  chip_->setVisible(!isEditing_);
  chip_->setPlainText(shownValue());
  // Must be read before setVisible(). Only the step from closed to open fades; a refresh of a
  // field that is already open does not replay it.
  const bool wasHidden = editorArea_->isHidden();
  editorArea_->setVisible(isEditing_ && editor_);
  if (isEditing_ && wasHidden && editor_) {
    auto* effect = new QGraphicsOpacityEffect(editorArea_);
    editorArea_->setGraphicsEffect(effect);
    // The animation is a child of the effect. Reopening within the 200 ms installs a new effect,
    // which deletes the old one with its animation, so the old run cannot clear the new effect.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, editorArea_, [this] { editorArea_->setGraphicsEffect(nullptr); });
    fade->start();
  }
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (o_.asCard) {
    // The layout starts from the same margin paintEvent() uses for the card, so the content stays
    // inside it. With the default margins the right and bottom are 16 and 4 when closed, 8 and 8
    // when open.
    column->setContentsMargins(o_.margin.left(), o_.margin.top(), o_.margin.right() + (isEditing_ ? 0 : 8),
                               o_.margin.bottom() + (isEditing_ ? 4 : 0));
  } else {
    // One pixel at the top keeps the header off the divider, which paintEvent() draws under the
    // same condition.
    const int divider = o_.showDivider && !isEditing_ ? 1 : 0;
    column->setContentsMargins(0, divider, isEditing_ ? 0 : 8, isEditing_ ? 0 : 4);
  }
  update();
}

void TitledValueField::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
  // Mouse events that child widgets ignore reach this handler too, so a click between the editor's
  // controls must not close the field.
  if (editorArea_->isVisible() && editorArea_->geometry().contains(e->position().toPoint())) return;
  tap();
}

void TitledValueField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (o_.asCard) {
    const QRectF card = QRectF(rect()).adjusted(o_.margin.left(), o_.margin.top(), -o_.margin.right(), -o_.margin.bottom());
    p.fillPath(roundedPath(card, o_.borderRadius), o_.cardColor.value_or(panelFillColor(brightness())));
  } else if (o_.showDivider && !isEditing_) {
    // Inset by 16 px on both sides: a 300 px wide field gets a line from 16 to 284.
    p.fillRect(QRectF(16, 0, width() - 32, 1), withOpacity(kDividerGrey, 0.3));
  }
}

}  // namespace tenvora
