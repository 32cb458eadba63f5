/*
 * Draws the controls above the reminders list and reports taps through callbacks, without changing
 * the view itself. A tap on a chip or arrow calls out to the owner, which answers with
 * ReminderHeader::update(); only that call moves the selection, the search field and the period
 * title. Three kinds of animation run from there: each chip's colour, the scroll that centres the
 * chosen chip, and the height of the search field. Each starts from the value on screen, so a
 * change halfway through does not jump.
 */
#include "features/reminders/presentation/page/ReminderHeader.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/calendar/PeriodTexts.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/ColorMix.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/ChipRowScroll.h"

namespace tenvora {

namespace {

constexpr int kChipChangeMs = 200;
constexpr int kSearchRevealMs = 300;


// Without a default branch the compiler can warn when a new view has no icon; the last return
// serves values outside the enum.
UiIcon viewIcon(ReminderViewType type) {
  switch (type) {
    case ReminderViewType::monthly: return icons::dashboard();
    case ReminderViewType::yearly: return icons::sheetTitle();
    case ReminderViewType::allDue: return icons::payments();
    case ReminderViewType::overdue: return icons::warning();
    case ReminderViewType::dueToday: return icons::notifications();
    case ReminderViewType::dueSoon: return icons::timer();
  }
  return icons::payments();
}

}  // namespace

// One chevron serves both directions, turned by 180 degrees for back. The 9 pixel margins leave 40
// - 18 = 22 pixels, exactly the icon's size.
PeriodArrowButton::PeriodArrowButton(bool back, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setFixedSize(40, 40);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(9, 9, 9, 9);
  auto* icon = new IconView(icons::chevronRight(), 22, [] { return theme().primary; }, this);
  if (back) icon->setRotation(180);
  row->addWidget(icon);
}

void PeriodArrowButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = theme().primary;
  fill.setAlphaF(0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(rect());
}

// Acts on release and only inside the button, so a press can be called off by dragging away before
// letting go.
void PeriodArrowButton::mouseReleaseEvent(QMouseEvent* e) {
  if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

// The two period views have no colour of their own and follow the theme's primary, so their accent
// changes with the theme while the other four stay fixed.
QColor viewTypeColor(ReminderViewType type) {
  switch (type) {
    case ReminderViewType::dueSoon: return QColor(0x8BC34A);
    case ReminderViewType::dueToday: return QColor(0x009688);
    case ReminderViewType::overdue: return QColor(0xFF9800);
    case ReminderViewType::allDue: return QColor(0x4CAF50);
    case ReminderViewType::monthly:
    case ReminderViewType::yearly: break;
  }
  return theme().primary;
}

// The key is used both for translating the chip's label and in its object name, so changing one
// here changes both. A value outside the enum gives an empty string.
QString viewTypeKey(ReminderViewType type) {
  switch (type) {
    case ReminderViewType::monthly: return QStringLiteral("monthly");
    case ReminderViewType::yearly: return QStringLiteral("yearly");
    case ReminderViewType::allDue: return QStringLiteral("allDue");
    case ReminderViewType::overdue: return QStringLiteral("overdue");
    case ReminderViewType::dueToday: return QStringLiteral("dueToday");
    case ReminderViewType::dueSoon: return QStringLiteral("dueSoon");
  }
  return {};
}

ViewTypeChip::ViewTypeChip(ReminderViewType type, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), type_(type), onTap_(std::move(onTap)) {
  setObjectName("viewChip_" + viewTypeKey(type));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(36);
  setFont(appFont(13, 600));
  // Never squeezed below its label: a narrow page scrolls the chip row instead.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The animation is a member as well as a child: it is destroyed before the QWidget base and so
  // leaves the child list before the base deletes its children.
  selection_.setParent(this);
  selection_.setDuration(kChipChangeMs);
  selection_.setStartValue(0.0);
  selection_.setEndValue(0.0);
  connect(&selection_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The animation's value counts only while it runs. A chip selected while hidden never starts it,
// so its current value would still say 0 where selected_ rightly gives 1.
qreal ViewTypeChip::selection() const {
  return selection_.state() == QAbstractAnimation::Running ? selection_.currentValue().toReal() : (selected_ ? 1.0 : 0.0);
}

// The label begins at 36 and its box is width - 44 wide. A label of 60 pixels gives a chip of 108
// and a text box of 64, so 4 pixels are to spare; change these numbers together with paintEvent().
QSize ViewTypeChip::sizeHint() const {
  return {QFontMetrics(font()).horizontalAdvance(translate(viewTypeKey(type_))) + 48, 36};
}

void ViewTypeChip::setSelected(bool selected) {
  if (selected == selected_) return;
  // Read before selected_ changes and before the stop, as selection() depends on both. A chip
  // deselected when it has reached 0.4 then eases from 0.4 to 0 instead of jumping to 1 first.
  const qreal from = selection();
  selected_ = selected;
  selection_.stop();
  // Not yet on screen: nothing to ease from.
  if (!isVisible()) {
    update();
    return;
  }
  selection_.setStartValue(from);
  selection_.setEndValue(selected ? 1.0 : 0.0);
  selection_.start();
}

void ViewTypeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = viewTypeColor(type_);
  // This one value drives the whole look: the outline fades out as the fill goes from surface to
  // accent, and icon and label turn white.
  const qreal t = selection();
  p.setPen(t < 1 ? QPen(withOpacity(theme().outlineVariant, 1 - t), 1) : Qt::NoPen);
  p.setBrush(mixedColor(chipSurfaceColor(), accent, t));
  // The half pixel inset puts the centre of the 1 pixel outline inside the widget, so its outer
  // edge is not cut off.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  const QColor fg = mixedColor(theme().onSurface, Qt::white, t);
  paintIcon(p, QRectF(12, 9, 18, 18), viewIcon(type_), mixedColor(accent, Qt::white, t));
  p.setPen(fg);
  p.setFont(font());
  p.drawText(QRect(36, 0, width() - 44, height()), Qt::AlignVCenter, translate(viewTypeKey(type_)));
}

void ViewTypeChip::mouseReleaseEvent(QMouseEvent* e) {
  if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

// Only left and right change; the top and bottom margins from the constructor stay. Equal values
// return early and so cause no new layout pass.
void ReminderHeader::setSideMargins(int left, int right) {
  QMargins margins = layout()->contentsMargins();
  if (margins.left() == left && margins.right() == right) return;
  margins.setLeft(left);
  margins.setRight(right);
  layout()->setContentsMargins(margins);
}

ReminderHeader::ReminderHeader(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 4);
  column->setSpacing(8);

  chipScroll_ = new ChipRowScroll([] { return pageBackgroundColor(); }, this);
  // Room for the 36 pixel chips plus the row's margins of 4 above and 4 below.
  chipScroll_->setFixedHeight(44);
  auto* chipRow = new QWidget;
  chipRow->setAutoFillBackground(false);
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 4, 0, 4);
  chips->setSpacing(8);
  for (ReminderViewType type : {ReminderViewType::monthly, ReminderViewType::yearly, ReminderViewType::allDue,
                                ReminderViewType::overdue, ReminderViewType::dueToday, ReminderViewType::dueSoon}) {
    // The tap only reports the type. The chip fills once the owner calls update() with it, so a
    // refused change leaves the old chip selected.
    auto* chip = new ViewTypeChip(type, [this, type] { if (o_.onViewTypeChanged) o_.onViewTypeChanged(type); }, chipRow);
    chips_[type] = chip;
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  // The scroll area takes ownership of the row, which was made without a parent.
  chipScroll_->setWidget(chipRow);
  column->addWidget(chipScroll_);

  search_ = new AppSearchField({.controller = o_.searchController,
                                .hint = translate("searchByTenantOrProperty") + "...",
                                .showFilterToggle = true,
                                .onFilterToggle = [this](bool on) { if (o_.onFilterToggled) o_.onFilterToggled(on); }},
                               this);
  search_->setVisible(false);
  column->addWidget(search_);
  searchHeight_.setParent(this);
  searchHeight_.setDuration(kSearchRevealMs);
  // The reveal works by capping the field's height, which the column layout follows frame by
  // frame.
  connect(&searchHeight_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { search_->setMaximumHeight(v.toInt()); });
  // Runs only when the animation reaches its end, not when update() stops it midway. The field is
  // hidden here and not earlier, so it stays visible while it closes; the cap is then lifted so
  // that the layout sizes the field freely again.
  connect(&searchHeight_, &QVariantAnimation::finished, this, [this] {
    search_->setVisible(searchShown_);
    search_->setMaximumHeight(QWIDGETSIZE_MAX);
  });
  chipCentre_.setParent(this);
  chipCentre_.setDuration(kChipChangeMs);
  connect(&chipCentre_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { chipScroll_->horizontalScrollBar()->setValue(v.toInt()); });

  navigator_ = new QWidget(this);
  navigator_->setObjectName("periodNavigator");
  auto* nav = new QHBoxLayout(navigator_);
  nav->setContentsMargins(0, 0, 0, 0);
  previous_ = new PeriodArrowButton(true, [this] { if (o_.onPrevious) o_.onPrevious(); }, navigator_);
  previous_->setObjectName("previousPeriod");
  next_ = new PeriodArrowButton(false, [this] { if (o_.onNext) o_.onNext(); }, navigator_);
  next_->setObjectName("nextPeriod");
  periodTitle_ = new TextView(navigator_);
  periodTitle_->setFont(appFont(16, 700));
  periodTitle_->setAlignment(Qt::AlignCenter);
  nav->addWidget(previous_);
  nav->addWidget(periodTitle_, 1);
  nav->addWidget(next_);
  column->addWidget(navigator_);
}

// Brings all controls in line with the owner's state and may be called repeatedly with the same
// values. It hides QWidget::update(), so a plain repaint of the header has to name the base class.
void ReminderHeader::update(ReminderViewType type, bool searchVisible, bool filterActive, const DateTime& month,
                            const DateTime& year) {
  for (auto& [t, chip] : chips_) chip->setSelected(t == type);
  // Only a change of view scrolls the row, so a refresh does not undo the user's own scrolling.
  // shown_ starts as monthly, the first chip, which needs no move.
  if (type != shown_) {
    QScrollBar* bar = chipScroll_->horizontalScrollBar();
    const ViewTypeChip* chip = chips_.at(type);
    // A chip at 300, 100 wide, in a viewport of 360 gives 300 + 50 - 180 = 170. If the bar ends at
    // 150 the row stops there, and chips near the left end give 0.
    const int centred = std::clamp(chip->x() + chip->width() / 2 - chipScroll_->viewport()->width() / 2, 0,
                                   bar->maximum());
    chipCentre_.stop();
    chipCentre_.setStartValue(bar->value());
    chipCentre_.setEndValue(centred);
    chipCentre_.start();
  }
  shown_ = type;
  if (searchVisible != searchShown_) {
    searchShown_ = searchVisible;
    const int full = search_->sizeHint().height();
    // Must be read before the stop. If the field is closed again when it has reached 20 of 48
    // pixels, it shrinks from 20; at rest, opening starts from 0 and closing from the full height.
    const int now = searchHeight_.state() == QAbstractAnimation::Running ? searchHeight_.currentValue().toInt()
                                                                          : (searchVisible ? 0 : full);
    searchHeight_.stop();
    if (isVisible()) {
      // The cap comes before the show, otherwise an opening field would appear at full height for
      // a moment.
      search_->setMaximumHeight(now);
      search_->setVisible(true);
      searchHeight_.setStartValue(now);
      searchHeight_.setEndValue(searchVisible ? full : 0);
      searchHeight_.start();
    } else {
      // A header that is not on screen has nothing to animate, so the field takes its final
      // visibility at once.
      search_->setVisible(searchVisible);
    }
  }
  search_->setFilterActive(filterActive);
  const bool period = type == ReminderViewType::monthly || type == ReminderViewType::yearly;
  navigator_->setVisible(period);
  // The other views have no period, so the title keeps its last text while the navigator is
  // hidden.
  if (period) {
    periodTitle_->setPlainText(type == ReminderViewType::monthly ? PeriodTexts::monthYearText(month) : PeriodTexts::yearText(year));
    periodTitle_->setColor([type] { return viewTypeColor(type); });
  }
}

}  // namespace tenvora
