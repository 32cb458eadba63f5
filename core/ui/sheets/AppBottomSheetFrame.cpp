/*
 * Stacks a sheet as one column: header, optional divider, the fixed top part, the scrolling
 * content and the fixed foot. The title decides between two headers, and the pointers of the parts
 * not built stay null, which is what hasDivider and hasDragHandle report. heightForWidth adds up
 * the heights the parts ask for, and paintEvent draws the rounded surface behind them. Colours are
 * read from the theme while painting, so a theme change only asks for a repaint.
 */
#include "core/ui/sheets/AppBottomSheetFrame.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
constexpr qreal kTopRadius = 24;

// The round close button of a sheet.
class SheetCloseButton : public QWidget {
 public:
  SheetCloseButton(std::function<void()> onClose, QWidget* parent) : QWidget(parent), onClose_(std::move(onClose)) {
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QString());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(sheetCloseButtonColor());
    p.drawEllipse(QRectF(rect()));
    // 8 + 20 + 8 fills the 36 wide button, so the icon is centred.
    paintIcon(p, QRectF(8, 8, 20, 20), icons::close(), theme().onSurfaceVariant);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The release has to land inside the square, so dragging off cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClose_) onClose_();
  }

 private:
  std::function<void()> onClose_;
};

// A plain painted box: a fill from a resolver and rounded corners.
class FilledBox : public QWidget {
 public:
  FilledBox(std::function<QColor()> fill, qreal radius, QWidget* parent)
      : QWidget(parent), fill_(std::move(fill)), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The resolver runs at each paint, so the box keeps no colour that could go stale.
    p.setBrush(fill_());
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  std::function<QColor()> fill_;
  qreal radius_;
};
}  // namespace

AppBottomSheetFrame::AppBottomSheetFrame(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Looks up o_.onClose at the click. The button that holds this function is a child of the frame,
  // so the captured pointer does not outlive it.
  auto onClose = [this] {
    if (o_.onClose) o_.onClose();
  };
  if (o_.titleKey.isEmpty()) {
    // Handle header: the handle centred on top, the close button at the right edge.
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 8, 8, 8);
    // As wide as the close button at the other end, so the two equal stretches put the handle in
    // the middle of the sheet.
    row->addSpacing(36);
    row->addStretch(1);
    handle_ = new FilledBox([] { return withOpacity(theme().onSurface, 0.2); }, 2, header_);
    handle_->setFixedSize(40, 4);
    row->addWidget(handle_, 0, Qt::AlignTop);
    row->addStretch(1);
    closeButton_ = new SheetCloseButton(onClose, header_);
    row->addWidget(closeButton_, 0, Qt::AlignVCenter);
    column->addWidget(header_);
  } else {
    header_ = new QWidget(this);
    auto* outer = new QVBoxLayout(header_);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* box = new FilledBox([] { return cardSurfaceColor(); }, 24, header_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(8);
    // Each missing part of the icon falls back by itself: the glyph to the sheet title icon, the
    // size to 24, the colour to the theme's.
    const SheetIcon icon = o_.headerIcon.value_or(SheetIcon{});
    const QColor iconColor = icon.color.value_or(QColor());
    // A colour given by the caller stays fixed, while the fallback is read from the theme when the
    // function is called.
    const bool ownColor = icon.color.has_value();
    headerIcon_ = new IconView(icon.icon.isNull() ? icons::sheetTitle() : icon.icon, icon.size.value_or(24),
                               [iconColor, ownColor] { return ownColor ? iconColor : theme().onSurface; }, box);
    row->addWidget(headerIcon_, 0, Qt::AlignVCenter);
    title_ = new TextView(QString(), appFont(18, 600), [] { return theme().onSurface; }, box);
    title_->setLetterSpacing(-0.5);
    title_->setElided(true);
    title_->setUiText(o_.titleKey);
    // The stretch gives the title the width that the icon and the close button leave.
    row->addWidget(title_, 1, Qt::AlignVCenter);
    closeButton_ = new SheetCloseButton(onClose, box);
    row->addWidget(closeButton_, 0, Qt::AlignVCenter);
    outer->addWidget(box);
    column->addWidget(header_);
    if (o_.showDivider) {
      auto* line = new QWidget(this);
      auto* lineRow = new QHBoxLayout(line);
      lineRow->setContentsMargins(24, 0, 24, 0);
      divider_ = new FilledBox([] { return withOpacity(theme().divider, 0.1); }, 0, line);
      divider_->setFixedHeight(1);
      lineRow->addWidget(divider_);
      column->addWidget(line);
    }
  }

  // Adding a part to the layout makes it a child of the frame, which then owns it.
  if (o_.top) column->addWidget(o_.top);
  scroll_ = new QScrollArea(this);
  // The content takes the width of the viewport, which matters because there is no horizontal
  // scroll bar to reach anything beyond it.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (o_.content) scroll_->setWidget(o_.content);
  // Only the scroll area stretches, so it takes up spare height, and in a low sheet the content
  // scrolls while top and foot keep their places.
  column->addWidget(scroll_, 1);
  if (o_.foot) column->addWidget(o_.foot);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

int AppBottomSheetFrame::heightForWidth(int width) const {
  // The content counts with its full height, not that of the scroll area. With the handle header
  // of 8 + 36 + 8 = 52, a content of 300 and a foot of 64 the result is 416.
  int height = header_->sizeHint().height();
  if (divider_) height += 1;
  for (const QWidget* part : {o_.top, o_.content, o_.foot})
    if (part) height += part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
  return height;
}

void AppBottomSheetFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme().surface);
  // Only the top corners are rounded; outside them the translucent widget leaves what is behind it
  // visible.
  p.drawPath(roundedPath(QRectF(rect()), CornerRadii::top(kTopRadius)));
}

}  // namespace tenvora
