/*
 * Builds a scrolling page from ready-made widgets and positions it by window width. The
 * constructor stacks back bar, stretch, content and a second stretch in one column; resizeEvent
 * switches that last stretch on or off to centre the content or drop it to the bottom. The first
 * show decides on the back bar and, unless the page opens at its top, queues a scroll to the end.
 * A separate view paints a tinted SVG scaled to its box.
 */
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/calendar/format/WidthClasses.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/layout/ResponsiveWidthBox.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/TitleTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"

namespace tenvora {
namespace {

// A hint of zero or less counts as 160. The factor applies after the clamp, so the result may fall
// below 100: a hint of 220 is held to 160, and a factor of 0.5 makes it 80. The box becomes the
// illustration's parent and so owns it.
QWidget* illustrationBox(QWidget* illustration, qreal factor, QWidget* parent) {
  auto* box = new QWidget(parent);
  const int wanted = illustration->sizeHint().height() > 0 ? illustration->sizeHint().height() : 160;
  const int boxHeight = std::clamp(wanted, 100, 160);
  box->setFixedHeight(int(boxHeight * factor));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  illustration->setParent(box);
  illustration->setFixedHeight(int(boxHeight * factor));
  layout->addWidget(illustration);
  return box;
}

}  // namespace

IllustratedFormScaffold::IllustratedFormScaffold(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  ensureControlAssets();
  ensureAuthAssets();
  setAutoFillBackground(false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Lets the inner widget grow to the viewport's height; without this the column's stretches would
  // have no spare space to share out.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto* column = column_ = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  {
    auto* bar = new QWidget(inner);
    bar->setObjectName("backBar");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 4, 0, 4);
    back_ = new CraftedButton({.onPressed = o_.onBack,
                               .icon = icons::arrowBack(),
                               .iconColor = [] { return theme().onSurface; },
                               .iconSize = 24,
                               .backgroundColor = [] { return chipSurfaceColor(); },
                               .height = 48,
                               .padding = {12, 12, 12, 12},
                               .radius = 24,
                               .tooltip = UiString::plain(QStringLiteral("Back"))},
                              bar);
    back_->setFixedSize(48, 48);
    barRow->addWidget(back_);
    barRow->addStretch(1);
    column->addWidget(bar);
    // Stays hidden until the first show, when showBack is asked.
    bar->setVisible(false);
  }
  // Takes the spare height above the content. While the closing stretch is 0 this pushes the
  // content to the bottom.
  column->addStretch(1);

  content_ = new QWidget;
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(16, 16, 16, 8);
  body->setSpacing(0);
  if (o_.illustration) {
    body->addWidget(illustrationBox(o_.illustration, o_.illustrationHeightFactor, content_));
    body->addSpacing(o_.sectionGap);
  }
  if (o_.titleView) {
    body->addWidget(o_.titleView);
  } else {
    auto* title = new BoldTitleText({}, content_);
    title->setTextKey(o_.titleKey);
    title->setWordWrap(true);
    body->addWidget(title);
  }
  body->addSpacing(2);
  subtitle_ = new TextView({}, textFont(TextRole::bodyMedium), [] { return withOpacity(theme().onSurface, 0.8); },
                           content_);
  subtitle_->setWordWrap(true);
  subtitle_->setTextKey(o_.subtitleKey, {}, o_.subtitleValues);
  body->addWidget(subtitle_);
  body->addSpacing(o_.sectionGap);
  for (int i = 0; i < o_.fields.size(); ++i) {
    // Gaps go between fields only; the section gap already separates the first from the subtitle.
    if (i > 0) body->addSpacing(o_.fieldGap);
    body->addWidget(o_.fields[i]);
  }
  if (!o_.actions.isEmpty()) {
    body->addSpacing(o_.sectionGap);
    for (int i = 0; i < o_.actions.size(); ++i) {
      if (i > 0) body->addSpacing(4);
      body->addWidget(o_.actions[i]);
    }
  }
  column->addWidget(new ResponsiveWidthBox(content_, kMaxContentWidth, {}, inner));
  column->addStretch(0);  // grows from 600 wide, centring the content
  scroll_->setWidget(inner);
}

void IllustratedFormScaffold::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Relies on the closing stretch being the last item of the column, so nothing may be added after
  // it. With 1 it shares the spare height equally with the stretch above the content; with 0 it
  // gets none.
  column_->setStretch(column_->count() - 1, width() >= kMediumScreenMinWidth ? 1 : 0);
}

void IllustratedFormScaffold::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), pageBackgroundColor());
}

void IllustratedFormScaffold::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Later shows stop here, so returning to the page keeps its scroll position and the earlier
  // answer about the back bar.
  if (std::exchange(shownOnce_, true)) return;
  if (QWidget* bar = back_->parentWidget()) bar->setVisible(o_.showBack && o_.showBack());
  if (o_.opensAtTop) return;
  QPointer<IllustratedFormScaffold> self(this);
  // Runs once control is back in the event loop, as the scroll range may not be known during the
  // show event.
  QTimer::singleShot(0, this, [self] {
    if (self) self->scrollToEnd(1);
  });
}

void IllustratedFormScaffold::scrollToEnd(int retriesWhenEmpty) {
  QScrollBar* bar = scroll_->verticalScrollBar();
  // A maximum of 0 means either that the layout has not settled or that the content fits. The two
  // look alike here, so it waits another turn; when the retries run out it goes on, and the scroll
  // is counted even if nothing moved.
  if (bar->maximum() == 0 && retriesWhenEmpty > 0) {
    QPointer<IllustratedFormScaffold> self(this);
    QTimer::singleShot(0, this, [self, retriesWhenEmpty] {
      if (self) self->scrollToEnd(retriesWhenEmpty - 1);
    });
    return;
  }
  bar->setValue(bar->maximum());
  ++scrolledToEnd_;
}

IllustrationView::IllustrationView(QString path, int height, QWidget* parent)
    : QWidget(parent), path_(std::move(path)) {
  ensureAuthAssets();
  setFixedHeight(height);
  setMinimumWidth(1);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void IllustrationView::paintEvent(QPaintEvent*) {
  QSvgRenderer renderer(path_);
  if (!renderer.isValid()) return;
  QSizeF size = renderer.defaultSize();
  // Fits the whole picture: a 200 × 100 drawing in a 300 × 120 box becomes 240 × 120, with 30 left
  // free on either side.
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  const qreal ratio = devicePixelRatioF();
  // The image is made in device pixels and drawn into a target in logical ones, so it stays sharp
  // on dense screens: at ratio 2 the 240 × 120 picture is rendered at 480 × 240.
  const QImage image = tintedIllustration(path_, (size * ratio).toSize(), theme().primary);
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
  p.drawImage(target, image);
}

}  // namespace tenvora
