/*
 * Lays out a tile with a header, collapsible content and a footer that stays visible in both
 * states. Clicks arrive from the arrow, the header's event filter or the tile itself, depending on
 * tapWholeTile, and meet in one toggle path. That path updates the tile first and then the shared
 * notifier, while changes made elsewhere come in through the notifier's signal. Both ways end in
 * the same step that turns the arrow and shows or hides the content.
 */
#include "core/ui/expansion/AppExpansionTile.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/expansion/ExpandArrow.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kFadeMs = 200;
}

// A controller's value takes precedence over initiallyExpanded.
AppExpansionTile::AppExpansionTile(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), expanded_(o_.controller ? o_.controller->value() : o_.initiallyExpanded) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const bool showArrow = o_.expandable && !o_.hideToggle;
  if (o_.title || showArrow) {
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(o_.headerPadding);
    row->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    if (o_.title) titleRow->addWidget(o_.title, 1);
    else titleRow->addStretch(1);
    if (showArrow) {
      arrow_ = new ExpandArrow(expanded_, header_);
      titleRow->addWidget(arrow_, 0, Qt::AlignVCenter);
      // The arrow consumes its own mouse release, so the header's filter does not see the same
      // click and toggle back.
      if (!o_.tapWholeTile) connect(arrow_, &ExpandArrow::tapped, this, &AppExpansionTile::tap);
    }
    main->addLayout(titleRow);
    for (QWidget* w : o_.subtitle) main->addWidget(w);
    row->addLayout(main, 1);
    if (o_.trailing) {
      row->addSpacing(8);
      row->addWidget(o_.trailing);
    }
    header_->installEventFilter(this);
    if (!o_.tapWholeTile && o_.expandable && !o_.hideToggle) header_->setCursor(Qt::PointingHandCursor);
    column->addWidget(header_);
  }

  content_ = new QWidget(this);
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(o_.childrenPadding);
  for (QWidget* w : o_.children) contentColumn->addWidget(w);
  column->addWidget(content_);

  if (!o_.footer.empty()) {
    auto* footer = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(o_.footerPadding);
    for (QWidget* w : o_.footer) footerColumn->addWidget(w);
    column->addWidget(footer);
  }
  if (o_.tapWholeTile && o_.expandable && !o_.hideToggle) setCursor(Qt::PointingHandCursor);
  // expanded_ already equals the controller's value, so connecting reports no change. The initial
  // state is then applied without a fade, which needs content_ to exist.
  setController(o_.controller);
  applyExpanded(false);
}

AppExpansionTile::~AppExpansionTile() {
  if (controllerConnection_) disconnect(controllerConnection_);
}

// Replaces the followed notifier and adopts its value at once, reporting a difference like any
// other change. Null leaves the tile in its present state, and a tile that is not expandable does
// not listen.
void AppExpansionTile::setController(FlagNotifier* controller) {
  if (controllerConnection_) disconnect(controllerConnection_);
  controllerConnection_ = {};
  controller_ = controller;
  if (!controller_ || !o_.expandable) return;
  controllerConnection_ = connect(controller_, &FlagNotifier::changed, this, &AppExpansionTile::followController);
  followController(controller_->value());
}

void AppExpansionTile::followController(bool flag) {
  if (flag == expanded_) return;
  expanded_ = flag;
  applyExpanded(true);
  QPointer<AppExpansionTile> self(this);
  // The callback waits for the event loop, so it runs outside the notifier's signal. It gets the
  // flag captured here, even if the state has changed again by then.
  QTimer::singleShot(0, this, [self, flag] {
    if (self && self->o_.onExpansionChanged) self->o_.onExpansionChanged(flag);
  });
}

// A hidden toggle blocks clicks only; code can still call toggle().
void AppExpansionTile::tap() {
  if (!o_.expandable || o_.hideToggle) return;
  toggle();
}

void AppExpansionTile::toggle() {
  if (!o_.expandable) return;
  // Flipped before the notifier is told, because followController() recognises the echo by
  // comparing with expanded_. In the other order the change would be applied and reported twice.
  expanded_ = !expanded_;
  applyExpanded(true);
  if (controller_) {
    // Our own change comes back through the notifier and is already taken.
    if (expanded_) controller_->raise();
    else controller_->lower();
  }
  if (o_.onExpansionChanged) o_.onExpansionChanged(expanded_);
}

// Closing hides the content at once; only an animated opening fades.
void AppExpansionTile::applyExpanded(bool animate) {
  if (arrow_) arrow_->setOpen(expanded_);
  content_->setVisible(expanded_);
  if (expanded_ && animate) {
    auto* effect = new QGraphicsOpacityEffect(content_);
    // Setting an effect deletes the previous one together with the animation it owns, so reopening
    // during a fade starts a clean new one.
    content_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, content_, [this] { content_->setGraphicsEffect(nullptr); });
    fade->start();
  }
}

bool AppExpansionTile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header_ && !o_.tapWholeTile && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && header_->rect().contains(mouse->position().toPoint())) tap();
    // Releases of other buttons or outside the header are swallowed too and do not reach the tile.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void AppExpansionTile::mouseReleaseEvent(QMouseEvent* e) {
  if (o_.tapWholeTile && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}


}  // namespace tenvora
