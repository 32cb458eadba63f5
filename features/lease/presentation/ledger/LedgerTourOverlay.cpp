/*
 * Walks the user through a list of targets by covering the page with a dark layer that has a hole
 * over the current one and a text bubble beside it. The step number drives everything: showStep()
 * fills the bubble or ends the tour, place() positions it, and paintEvent() cuts the hole. The
 * overlay filters the page's events to keep covering it after a resize.
 */
#include "features/lease/presentation/ledger/LedgerTourOverlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kBubbleWidth = 300;
constexpr int kHoleMargin = 6;
}  // namespace

LedgerTourOverlay::LedgerTourOverlay(QWidget* page, Steps steps) : QWidget(page), steps_(std::move(steps)) {
  // The texts are copied once and set the number of steps; only the widgets are asked for again,
  // in target().
  for (const auto& step : steps_()) texts_.push_back(step.second);
  setAttribute(Qt::WA_TranslucentBackground);
  bubble_ = new QWidget(this);
  auto* column = new QVBoxLayout(bubble_);
  column->setContentsMargins(12, 12, 12, 12);
  text_ = new TextView(QString(), textFont(TextRole::bodyMedium, 500), [] { return theme().onSurface; }, bubble_);
  text_->setWordWrap(true);
  column->addWidget(text_);
  next_ = new CraftedButton({.label = UiString("ok"),
                             .onPressed = [this] { next(); },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; }},
                            bubble_);
  column->addWidget(next_, 0, Qt::AlignRight);
  bubble_->setAutoFillBackground(true);
  page->installEventFilter(this);
  setGeometry(page->rect());
  raise();
  show();
  showStep();
}

QWidget* LedgerTourOverlay::target() const {
  const auto now = steps_();
  // A fresh list may be shorter than the texts, and then the step has no target.
  return step_ < int(now.size()) ? now[size_t(step_)].first : nullptr;
}

QRect LedgerTourOverlay::targetRect() const {
  const QWidget* target = this->target();
  if (!target || !target->isVisible()) return {};
  // Mapped into the page's coordinates, which match the overlay's own, so a target must sit inside
  // the page.
  return QRect(target->mapTo(parentWidget(), QPoint(0, 0)), target->size())
      .adjusted(-kHoleMargin, -kHoleMargin, kHoleMargin, kHoleMargin)
      .intersected(rect());
}

void LedgerTourOverlay::showStep() {
  if (step_ >= int(texts_.size())) {
    hide();
    deleteLater();
    return;
  }
  text_->setPlainText(texts_[size_t(step_)]);
  next_->setLabel(UiString(step_ + 1 == int(texts_.size()) ? "finish" : "ok"));
  QPalette palette = bubble_->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor());
  bubble_->setPalette(palette);
  place();
  update();
}

// Puts the bubble below the hole, or above it when there is no room: in a page 600 high, a bubble
// 100 high and a hole from 500 to 560 give 568, which overflows, so 392 is used. With no hole it
// is centred.
void LedgerTourOverlay::place() {
  const QRect hole = targetRect();
  // The 24 leaves 12 on either side, which also keeps the clamp's lower bound at or below its
  // upper one.
  const int width = std::min(kBubbleWidth, this->width() - 24);
  bubble_->setFixedWidth(width);
  bubble_->adjustSize();
  int y = hole.isEmpty() ? (height() - bubble_->height()) / 2 : hole.bottom() + 8;
  if (y + bubble_->height() > height()) y = std::max(8, hole.top() - bubble_->height() - 8);
  const int x = hole.isEmpty() ? (this->width() - width) / 2 : std::clamp(hole.left(), 12, this->width() - width - 12);
  if (bubble_->pos() != QPoint(x, y)) bubble_->move(x, y);
}

void LedgerTourOverlay::next() {
  ++step_;
  showStep();
}

void LedgerTourOverlay::paintEvent(QPaintEvent*) {
  // The page may have laid itself out anew since the step began.
  place();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath dim;
  dim.addRect(QRectF(rect()));
  const QRect hole = targetRect();
  if (!hole.isEmpty()) {
    QPainterPath cut;
    cut.addRoundedRect(QRectF(hole), 12, 12);
    dim = dim.subtracted(cut);
  }
  p.fillPath(dim, QColor(0, 0, 0, 140));
}

void LedgerTourOverlay::mouseReleaseEvent(QMouseEvent*) {
  // Jumps past the last step, so showStep() takes its closing branch.
  step_ = int(texts_.size());
  showStep();
}

bool LedgerTourOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    showStep();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tenvora
