/*
 * Builds the payments table of one contract: captions, striped rows made on demand, and below them
 * either a record button or a closing banner. The constructor picks the rows to show, sums their
 * paid months and compares the sum with the contract's duration, which helps decide how the table
 * closes. Row data, month offsets and the last paid index must be ready before the lazy column
 * gets its builder, because rows are made later from those fields by index. They are not refreshed
 * afterwards, so a changed ledger needs a new table.
 */
#include "features/payments/presentation/PaymentsTable.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/presentation/PaymentChips.h"

namespace tenvora {

namespace {

constexpr int kTableRadius = 12;

QColor bannerColor(ContractBannerKind kind) {
  switch (kind) {
    case ContractBannerKind::actionRequired:
      return paymentColors::orange();
    case ContractBannerKind::terminatedOn:
      return paymentColors::red();
    case ContractBannerKind::finishedOn:
      break;
  }
  return paymentColors::green();
}

const char* bannerKey(ContractBannerKind kind) {
  switch (kind) {
    case ContractBannerKind::actionRequired:
      return "actionRequired";
    case ContractBannerKind::terminatedOn:
      return "contractTerminatedOn";
    case ContractBannerKind::finishedOn:
      break;
  }
  return "contractFinishedOn";
}

QWidget* headerColumn(const QString& topKey, const QString& bottomText, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(2, 4, 2, 4);
  column->setSpacing(0);
  auto* top = new TextView(box);
  top->setFont(appFont(11, 600));
  top->setAlignment(Qt::AlignCenter);
  top->setElided(true);
  // A single space keeps the upper line's height when there is no key, so the amount and status
  // captions sit level with the lower lines of the other columns.
  if (!topKey.isEmpty()) top->setTextKey(topKey); else top->setPlainText(" ");
  auto* bottom = new TextView(bottomText, appFont(11, 600), [] { return theme().onSurface; }, box);
  bottom->setAlignment(Qt::AlignCenter);
  bottom->setElided(true);
  column->addWidget(top);
  column->addWidget(bottom);
  return box;
}

}  // namespace

// Weighs the paid months p against the duration d. The action case comes first, so an open
// contract that is paid up never reads as finished. After that only d and d + 1 count as finished:
// with d = 12, 12 and 13 paid months are finished, while 11 and 14 are terminated. A duration
// below 1 is terminated for any count unless forced is set.
ContractBannerKind contractBannerKind(bool open, int d, std::int64_t p, bool forced) {
  if (forced || (open && d > 0 && p >= d)) return ContractBannerKind::actionRequired;
  if (d < 1 || p < d || p > d + 1) return ContractBannerKind::terminatedOn;
  return ContractBannerKind::finishedOn;
}

PaymentTableHeader::PaymentTableHeader(bool rowsFollow, QWidget* parent) : QWidget(parent), rowsFollow_(rowsFollow) {
  auto* row = new PaymentColumnsLayout(this);
  row->addWidget(headerColumn("payment", translate("date"), this));
  row->addWidget(headerColumn({}, translate("amount"), this));
  auto* cycle = headerColumn("cycle", "(" + translate("month") + ")", this);
  cycle->setFixedWidth(kCyclesColumnWidth);
  row->addWidget(cycle);
  row->addWidget(headerColumn({}, translate("status"), this));
}

void PaymentTableHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Square corners let the strip meet the rows below it without notches; standing alone it is
  // rounded.
  const qreal r = rowsFollow_ ? 0 : 8;
  path.addRoundedRect(rect(), r, r);
  QColor fill = theme().primary;
  fill.setAlphaF(0.12);
  p.fillPath(path, fill);
}

ContractStatusBanner::ContractStatusBanner(ContractBannerKind kind, std::optional<DateTime> endedOn, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(2);
  auto* line = new QHBoxLayout;
  line->addStretch(1);
  const QColor color = bannerColor(kind);
  const UiIcon icon = kind == ContractBannerKind::finishedOn ? icons::check()
                      : kind == ContractBannerKind::actionRequired ? icons::warning()
                                                                   : icons::block();
  line->addWidget(new IconView(icon, 16, [color] { return color.darker(150); }, this));
  auto* text = new TextView(translate(bannerKey(kind)).toUpper(), appFont(12, 700), [color] { return color.darker(150); }, this);
  text->setObjectName("bannerText");
  line->addWidget(text);
  line->addStretch(1);
  column->addLayout(line);
  if (endedOn) {
    auto* date = new TextView(formatAppDate(*endedOn), appFont(12, 500), [color] { return color.darker(150); }, this);
    date->setAlignment(Qt::AlignCenter);
    column->addWidget(date);
  }
}

void ContractStatusBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor fill = bannerColor(kind_);
  fill.setAlphaF(0.14);
  p.fillRect(rect(), fill);
}

std::vector<PaymentModel> shownPaymentRows(const ContractModel& contract, const std::vector<PaymentModel>& rows) {
  const bool open = !contract.contractEndedOn.has_value();
  std::vector<PaymentModel> shown;
  for (const PaymentModel& row : rows)
    if (open || row.actualPayedDate) shown.push_back(row);
  return shown;
}

// shown_ is computed from o_, so o_ must stay declared before it in the class: members are
// initialised in declaration order, whatever the order written here.
PaymentsTable::PaymentsTable(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), shown_(shownPaymentRows(o_.contract, o_.rows)) {
  const bool open = !o_.contract.contractEndedOn.has_value();
  std::int64_t paid = 0;
  // Only rows with a paid date add to the sum, and the last of them leaves its index in lastPaid_.
  // With paid rows at 0, 1 and 3 it ends as 3; with none it stays -1. The index counts in shown_,
  // not in the rows as handed in.
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    if (!shown_[i].actualPayedDate) continue;
    paid = plusPaidMonths(paid, shown_[i], 0);
    lastPaid_ = static_cast<int>(i);
  }
  if (o_.lastPaidIndex) lastPaid_ = *o_.lastPaidIndex;
  // Without an end date the duration is 0, and the test below asks for more than 0, so such a
  // contract never counts as fully paid, however many months are paid.
  const int duration = o_.contract.contractEndDate
                           ? monthsBetween(o_.contract.contractStartDate, *o_.contract.contractEndDate)
                           : 0;
  fullyPaid_ = open && duration > 0 && paid >= duration;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!shown_.empty()) {
    column->addWidget(new PaymentTableHeader(true, this));
  } else {
    auto* empty = new TextView(this);
    empty->setObjectName("noPaymentsRecorded");
    empty->setTextKey("noPaymentsRecorded");
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(48);
    column->addWidget(empty);
  }
  // Each row's cycle starts where the rows handed before it end: one running sum, not a sum per row.
  cyclesBefore_.assign(shown_.size(), 0);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    cyclesBefore_[i] = sum;
    if (i < o_.rows.size()) sum = plusPaidMonths(sum, o_.rows[i], 0);
  }
  // Swapping with an empty vector releases the memory, which clear() need not do. It has to come
  // after the loop above, the last reader of these rows.
  std::vector<PaymentModel>().swap(o_.rows);  // the shown rows are all the table needs from here on
  rows_ = new LazyRows(1, this);
  rows_->setObjectName("paymentRows");
  rows_->setPainters([](QPainter& p, const QRect& gap) { p.fillRect(gap, theme().divider); },
                     [](QPainter& p, const QRect& place, int index) {
                       p.fillRect(place, index % 2 == 0 ? cardSurfaceColor() : alternateRowColor());
                     });
  // The column asks for rows through this closure as they come near the view, so shown_,
  // cyclesBefore_ and lastPaid_ must have their final values by now.
  rows_->setRows(int(shown_.size()), kPaymentRowHeight, [this](int index) -> QWidget* { return buildRow(index); });
  column->addWidget(rows_);
  // One of three endings is built, so either banner_ or footer_ stays null. Full payment is tested
  // first and wins even when the caller passes isOpen as true. This banner has no date line,
  // because fullyPaid_ requires a contract without an ended date.
  if (fullyPaid_) {
    banner_ = new ContractStatusBanner(ContractBannerKind::actionRequired, o_.contract.contractEndedOn, this);
    column->addWidget(banner_);
  } else if (!o_.isOpen) {
    // This call can't give the action banner: an open contract paid up to its duration was taken
    // by the branch above, which leaves terminated or finished.
    banner_ = new ContractStatusBanner(contractBannerKind(open, duration, paid, false), o_.contract.contractEndedOn, this);
    column->addWidget(banner_);
  } else {
    footer_ = new QWidget(this);
    footer_->setObjectName("recordPaymentFooter");
    auto* line = new QHBoxLayout(footer_);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(new CraftedButton({.label = UiString("recordPayment"),
                                       .onPressed = o_.onRecordPayment,
                                       .icon = icons::payments(),
                                       .iconColor = [] { return theme().onPrimary; },
                                       .backgroundColor = [] { return theme().primary; },
                                       .labelColor = [] { return theme().onPrimary; },
                                       .height = 36,
                                       .fullWidth = true,
                                       .disabled = !o_.onRecordPayment},
                                      footer_));
    // A plain child widget does not fill its own background, so the palette colour set below would
    // not show without this.
    footer_->setAutoFillBackground(true);
    QPalette pal = footer_->palette();
    // The footer carries the stripes on as if it were the next row: after 3 rows, indexes 0 to 2,
    // it stands at index 3 and takes the alternate colour.
    pal.setColor(QPalette::Window, shown_.size() % 2 == 0 ? cardSurfaceColor() : alternateRowColor());
    footer_->setPalette(pal);
    column->addWidget(footer_);
  }
}

// Makes one row from the fields filled in the constructor. The due date is the contract's start
// moved on by the months before the row: with a start of 1 March and 3 months before it, the row
// is due on 1 June. The index must lie within shown_, as neither lookup checks it.
PaymentRow* PaymentsTable::buildRow(int index) const {
  const std::size_t i = std::size_t(index);
  return new PaymentRow({.payment = shown_[i],
                         .dueDate = addMonths(o_.contract.contractStartDate, monthIndex(cyclesBefore_[i])),
                         .index = index,
                         .lastPaidIndex = lastPaid_,
                         .onUpdateDate = o_.onUpdateDate,
                         .onChangeAmount = o_.onChangeAmount,
                         .onChangeCycles = o_.onChangeCycles,
                         .onDelete = o_.onDelete,
                         .formatAmount = o_.formatAmount,
                         .editValue = o_.editValue,
                         .reloadLedger = o_.reloadLedger,
                         .clock = o_.clock});
}

// The casts here and in rowView hold because buildRow supplies the column's widgets and returns
// PaymentRow. Another kind of row would break both without a compile error.
std::vector<PaymentRow*> PaymentsTable::rowViews() const {
  std::vector<PaymentRow*> views;
  for (QWidget* row : rows_->builtRows()) views.push_back(static_cast<PaymentRow*>(row));
  return views;
}

PaymentRow* PaymentsTable::rowView(int index) const { return static_cast<PaymentRow*>(rows_->rowAt(index)); }

void PaymentsTable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int r = o_.cornerRadius.value_or(o_.contract.contractEndedOn ? 0 : kTableRadius);
  QPainterPath path;
  path.addRoundedRect(rect(), r, r);
  p.fillPath(path, cardSurfaceColor());
}

}  // namespace tenvora
