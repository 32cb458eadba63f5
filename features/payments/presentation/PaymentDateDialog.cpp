/*
 * Lets the user settle on one date, kept in selected_, through a due-date tile, a today tile or a
 * date picker inside an expandable card. Tile taps and picks store the date and then call
 * refresh(), which pushes selected_ and custom_ back into the tiles, the card and the picker, so
 * the controls agree whichever one was used. The card reports its own opening and closing through
 * a callback that updates custom_ in the same way. Nothing leaves the dialog until confirm() hands
 * selected_ to the owner's callback.
 */
#include "features/payments/presentation/PaymentDateDialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

namespace {

// One of the two quick choices: caption with a check mark when selected, the date below.
class DateChoiceTile : public QWidget {
 public:
  // The tile keeps no date value of its own: its owner passes the text and the selected flag
  // through setState(), and a tap is reported through onTap without changing the tile.
  DateChoiceTile(const QString& captionKey, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    caption_ = new TextView(this);
    caption_->setFont(appFont(12, 700));
    caption_->setWordWrap(true);
    caption_->setTextKey(captionKey);
    top->addWidget(caption_, 1);
    check_ = new IconView(icons::check(), 16, [] { return theme().primary; }, this);
    top->addWidget(check_);
    column->addLayout(top);
    date_ = new TextView(this);
    date_->setFont(appFont(13, 700));
    column->addWidget(date_);
    setCursor(Qt::PointingHandCursor);
  }
  void setState(const QString& dateText, bool selected) {
    date_->setPlainText(dateText);
    selected_ = selected;
    check_->setVisible(selected);
    // Needed because paintEvent() draws the fill and outline from selected_, which the child views
    // don't do.
    update();
  }
  bool selected() const { return selected_; }
  TextView* dateView() const { return date_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the box edge, so a 1.5 pen reaches 0.75 beyond it; the inset of 1
    // keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (selected_) {
      QColor fill = theme().primary;
      fill.setAlphaF(0.08);
      p.setBrush(fill);
      p.setPen(QPen(theme().primary, 1.5));
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(material::grey(), 1));
    }
    p.drawRoundedRect(box, 10, 10);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // A press that is dragged off the tile and released outside doesn't count as a tap.
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  TextView* caption_ = nullptr;
  TextView* date_ = nullptr;
  IconView* check_ = nullptr;
  bool selected_ = false;
};

QWidget* infoLine(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(8, 6, 8, 6);
  row->addWidget(new IconView(icons::info(), 16, [] { return theme().primary; }, box), 0, Qt::AlignTop);
  auto* text = new TextView(box);
  text->setFont(appFont(12));
  text->setWordWrap(true);
  text->setTextKey("actualPaidDateDescription");
  row->addWidget(text, 1);
  return box;
}

}  // namespace

bool isSameDay(const DateTime& a, const DateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

PaymentDateDialog::PaymentDateDialog(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  // Must come first: now() dereferences o_.clock, and both the starting selection and refresh()
  // call it.
  if (!o_.clock) o_.clock = systemClock();
  // The dialog opens with today selected; when the due date is also today, both tiles show as
  // selected.
  selected_ = now();
  setObjectName("paymentDateDialog");
  QPointer<PaymentDateDialog> self(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->addWidget(new IconView(icons::timer(), 22, [] { return theme().primary; }, this), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  auto* title = new TextView(this);
  title->setFont(appFont(16, 700));
  title->setTextKey("paymentDate");
  auto* description = new TextView(this);
  description->setFont(appFont(12));
  description->setWordWrap(true);
  description->setTextKey("selectPaymentDateDescription");
  titles->addWidget(title);
  titles->addWidget(description);
  header->addLayout(titles, 1);
  column->addLayout(header);
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  pal.setColor(QPalette::Window, theme().divider);
  divider->setPalette(pal);
  column->addWidget(divider);
  column->addWidget(infoLine(this));

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(10);
  dueTile_ = new DateChoiceTile("expectedDueDate", [self] { if (self) self->tapDueTile(); }, this);
  todayTile_ = new DateChoiceTile("today", [self] { if (self) self->tapTodayTile(); }, this);
  dueTile_->setObjectName("dueTile");
  todayTile_->setObjectName("todayTile");
  tiles->addWidget(dueTile_, 1);
  tiles->addWidget(todayTile_, 1);
  column->addLayout(tiles);

  auto* customTitle = new QWidget(this);
  auto* customRow = new QHBoxLayout(customTitle);
  customRow->setContentsMargins(0, 0, 0, 0);
  customRow->addWidget(new IconView(icons::tune(), 18, [] { return theme().primary; }, customTitle));
  customCaption_ = new TextView(customTitle);
  customCaption_->setFont(appFont(14, 600));
  customCaption_->setTextKey("selectOtherDate");
  customRow->addWidget(customCaption_, 1);
  auto* customBody = new QWidget(this);
  auto* customColumn = new QVBoxLayout(customBody);
  customColumn->addWidget(infoLine(customBody));
  picker_ = new CraftedDatePicker({.initialDate = selected_,
                                   .onDateChanged = [self](const DateTime& d) { if (self) self->pickDate(d); },
                                   .hint = QStringLiteral("Select Date"),
                                   .clock = o_.clock},
                                  customBody);
  customColumn->addWidget(picker_);
  customCard_ = new AppExpansionTile({.title = customTitle,
                                      .children = {customBody},
                                      .initiallyExpanded = custom_,
                                      .onExpansionChanged = [self](bool open) {
                                        // refresh() and setCustomExpanded() set custom_ before
                                        // they toggle the card, so a report of their own toggle
                                        // finds the values equal and stops here. A toggle that
                                        // custom_ doesn't reflect yet goes on to refresh().
                                        if (!self || self->custom_ == open) return;
                                        self->custom_ = open;
                                        self->refresh();
                                      }},
                                     this);
  column->addWidget(customCard_);

  record_ = new CraftedButton({.label = UiString("recordPayment"),
                               .onPressed = [self] { if (self) self->confirm(); },
                               .icon = icons::payments(),
                               .iconColor = [] { return theme().onPrimary; },
                               .backgroundColor = [] { return theme().primary; },
                               .labelColor = [] { return theme().onPrimary; },
                               .height = 36,
                               .fullWidth = true},
                              this);
  record_->setObjectName("recordPaymentButton");
  column->addWidget(record_);
  // Runs last because refresh() uses the tiles, the caption and the picker without checking them
  // for null.
  refresh();
}

bool PaymentDateDialog::dueTileSelected() const { return isSameDay(selected_, o_.dueDate); }
bool PaymentDateDialog::todayTileSelected() const { return isSameDay(selected_, now()); }

void PaymentDateDialog::tapDueTile() {
  // Stored before setCustomExpanded(), which already refreshes the controls from selected_.
  selected_ = o_.dueDate;
  setCustomExpanded(false);
  refresh();
}

void PaymentDateDialog::tapTodayTile() {
  selected_ = now();
  setCustomExpanded(false);
  refresh();
}

void PaymentDateDialog::pickDate(const DateTime& picked) {
  selected_ = picked;
  // With today 3 May and the due date 10 May, picking 7 May matches neither tile and keeps the
  // card open; picking 10 May selects the due tile and leaves custom_ as it was.
  if (!isSameDay(picked, now()) && !isSameDay(picked, o_.dueDate)) custom_ = true;
  refresh();
}

void PaymentDateDialog::setCustomExpanded(bool expanded) {
  custom_ = expanded;
  if (customCard_ && customCard_->expanded() != expanded) customCard_->toggle();
  refresh();
}

void PaymentDateDialog::confirm() {
  // Hands over the time of day too: the clock's when today was tapped, the owner's for the due
  // date.
  if (o_.onConfirm) o_.onConfirm(selected_);
}

void PaymentDateDialog::refresh() {
  // The members are plain QWidget pointers because the tile type is local to this source; the
  // casts hold since the constructor creates both as DateChoiceTile.
  static_cast<DateChoiceTile*>(dueTile_)->setState(formatAppDate(o_.dueDate), dueTileSelected());
  // Today is read from the clock at each refresh, so after midnight the tile moves to the new date
  // and a selection from the day before no longer marks it.
  static_cast<DateChoiceTile*>(todayTile_)->setState(formatAppDate(now()), todayTileSelected());
  // The caption is grey only while a tile holds the choice and the card is closed; opening the
  // card or picking another day gives it the primary colour.
  const bool quiet = (dueTileSelected() || todayTileSelected()) && !custom_;
  customCaption_->setColor([quiet] { return quiet ? material::grey() : theme().primary; });
  if (customCard_ && customCard_->expanded() != custom_) customCard_->toggle();
  picker_->setInitialDate(selected_);
}

}  // namespace tenvora
