/*
 * Shows an ad as a white card on a dark backdrop and holds its close control locked at first. A
 * one-second ticker lowers the remaining count; its end, or the callback given when the ad's link
 * is opened, sets the unlocked flag. Both paths finish in refreshClose(), which brings the button,
 * its greying, the counter text and the painted pill into line with that state. The close button
 * and Escape meet in pressClose(), which passes the request to the owner's callback only once
 * unlocked. The picture arrives separately, from a coroutine started during construction.
 */
#include "features/ads/presentation/InterstitialAdOverlay.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/images/NetworkImages.h"
#include "core/ui/links/LinkOpeners.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {
namespace {

// The ad's picture, cropped to cover; a grey box with a broken-picture mark when it cannot load.
class OverlayPicture : public QWidget {
 public:
  // The fixed height reserves the space before the picture has arrived, so the card does not
  // change size when it does.
  explicit OverlayPicture(const InterstitialAdOverlay* owner) : owner_(owner) { setFixedHeight(200); }
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip = roundedPath(QRectF(rect()), CornerRadii::top(12));
    p.setClipPath(clip);
    // A null image means either still loading or failed; the mark is drawn only for the second
    // case, so a slow load shows plain grey.
    if (image.isNull()) {
      p.fillRect(rect(), QColor("#E0E0E0"));
      if (owner_->pictureFailed()) paintIcon(p, QRectF(width() / 2.0 - 20, 80, 40, 40), icons::brokenImage(), QColor("#9E9E9E"));
      return;
    }
    // Scales until both sides are covered and centres the excess outside the widget: a 600 x 600
    // picture in a 340 x 200 box becomes 340 x 340 and is drawn at y = -70.
    const QImage scaled = image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
  }

 private:
  // Not owned: the picture sits in the card inside this overlay and is deleted along with it.
  const InterstitialAdOverlay* owner_;
};

}  // namespace

InterstitialAdOverlay::InterstitialAdOverlay(Ad ad, int countdown, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), ad_(std::move(ad)), countdown_(countdown), remaining_(countdown), onClose_(std::move(onClose)) {
  ensureControlAssets();
  // Escape is handled in keyPressEvent, which needs the overlay to be able to hold keyboard focus.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  auto* topRow = new QHBoxLayout;
  topRow->setContentsMargins(34, 0, 0, 0);  // room for the pill's ring left of the seconds
  counter_ = new TextView({}, appFont(14, 700), [] { return QColor(Qt::black); });
  topRow->addWidget(counter_);
  topRow->addStretch(1);
  close_ = new CraftedButton({.onPressed = [this] { pressClose(); },
                              .icon = icons::close(),
                              .iconColor = [] { return QColor(Qt::black); },
                              .backgroundColor = [] { return QColor(Qt::white); },
                              .height = 40,
                              .padding = {8, 8, 8, 8},
                              .radius = 20,
                              .keepColorsWhenDisabled = true});
  close_->setFixedSize(40, 40);
  // The button draws itself through its entrance effect; the greying sits on a holder around it.
  auto* closeHolder = new QWidget;
  closeHolder->setFixedSize(40, 40);
  close_->setParent(closeHolder);
  closeDim_ = new QGraphicsOpacityEffect(closeHolder);
  // A QWidget has room for one graphics effect and deletes the old one when another is set, so
  // dimming the button directly would remove its own effect.
  closeHolder->setGraphicsEffect(closeDim_);
  topRow->addWidget(closeHolder);
  column->addLayout(topRow);
  column->addStretch(1);

  auto* card = new SurfaceBox;
  card->setFill([] { return QColor(Qt::white); });
  card->setRadii(CornerRadii::all(12));
  card->setOnTap([this] { openClickUrl(); });
  card->setFixedWidth(340);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 20);
  cardColumn->setSpacing(0);
  if (ad_.imageUrl) {
    auto* picture = new OverlayPicture(this);
    pictureBox_ = picture;
    cardColumn->addWidget(picture);
    QPointer<InterstitialAdOverlay> self(this);
    // The load may finish after the overlay is gone. The box is a descendant of the overlay, so
    // the one check on the view covers both pointers.
    [](QPointer<InterstitialAdOverlay> view, QString url, OverlayPicture* box) -> QCoro::Task<> {
      auto loaded = co_await NetworkImages::instance().load(url);
      if (!view) co_return;
      if (loaded.ok()) box->image = loaded.value();
      else view->pictureFailed_ = true;
      // Needed on success and on failure, since each changes what the box paints.
      box->update();
    }(self, QString::fromStdString(*ad_.imageUrl), picture);
  }
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(20, 20, 20, 0);
  texts->setSpacing(12);
  if (ad_.title) {
    auto* title = new TextView(QString::fromStdString(*ad_.title), appFont(24, 700), [] { return QColor(Qt::black); });
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    texts->addWidget(title);
  }
  if (ad_.description) {
    auto* d = new TextView(QString::fromStdString(*ad_.description), appFont(16), [] { return QColor("#757575"); });
    d->setAlignment(Qt::AlignCenter);
    d->setWordWrap(true);
    texts->addWidget(d);
  }
  if (ad_.ctaText) {
    texts->addSpacing(8);
    texts->addWidget(new CraftedButton({.label = QString::fromStdString(*ad_.ctaText),
                                        .onPressed = [this] { openClickUrl(); },
                                        .backgroundColor = [] { return theme().primary; },
                                        .labelColor = [] { return theme().onPrimary; },
                                        .fontSize = 16,
                                        .fontWeight = 700,
                                        .height = 44,
                                        .fullWidth = true,
                                        .radius = 10}));
  }
  cardColumn->addLayout(texts);
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(1);

  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
  ticker_.start();
  // Applies the locked look and the full count now; the first tick comes only a second later.
  refreshClose();
}

void InterstitialAdOverlay::tick() {
  if (closeEnabled_) return;
  if (remaining_ > 0) --remaining_;
  // With a countdown of 5 the fifth tick reaches 0 and unlocks. A countdown of 0 unlocks on the
  // first tick, not at construction.
  if (remaining_ < 1) {
    closeEnabled_ = true;
    ticker_.stop();
  }
  refreshClose();
}

void InterstitialAdOverlay::pressClose() {
  if (closeEnabled_ && onClose_) onClose_();
}

// Shared by a tap on the card and the call-to-action button. An ad without a link passes an empty
// optional on; the callback, when it runs, ends the countdown early.
void InterstitialAdOverlay::openClickUrl() {
  QPointer<InterstitialAdOverlay> self(this);
  const std::optional<QString> url =
      ad_.clickUrl ? std::optional<QString>(QString::fromStdString(*ad_.clickUrl)) : std::nullopt;
  (void)openAdClickUrl(url, [self] {
    // The dialog can close before the callback runs, for instance through the manager's time-out.
    if (!self) return;
    self->remaining_ = 0;
    self->closeEnabled_ = true;
    self->ticker_.stop();
    self->refreshClose();
  });
}

qreal InterstitialAdOverlay::closeOpacity() const { return closeDim_->opacity(); }

// Derives the whole look of the close area from closeEnabled_ and remaining_, so it must be called
// after either changes. The final update() is needed because the pill is painted by the overlay
// itself, not by a child widget.
void InterstitialAdOverlay::refreshClose() {
  close_->setDisabledState(!closeEnabled_);
  closeDim_->setOpacity(closeEnabled_ ? 1.0 : kLockedCloseOpacity);
  counter_->setPlainText(closeEnabled_ ? QString() : QString::number(remaining_));
  counter_->setVisible(!closeEnabled_);
  update();
}

void InterstitialAdOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    pressClose();
    // Returning without the base call leaves the event accepted, so Escape during the countdown is
    // swallowed here and does not travel on to the parent.
    return;
  }
  QWidget::keyPressEvent(event);
}

void InterstitialAdOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 0xDD));
  if (closeEnabled_) return;
  // The countdown pill: a ring emptying in fifths and the seconds left.
  p.setRenderHint(QPainter::Antialiasing);
  // Built around the counter's current geometry, with 30 pixels on its left for the ring and 10 on
  // its right. Child widgets paint after their parent, so the digits appear on top of the white
  // pill.
  const QRectF pill(counter_->x() - 30, counter_->y() - 4, counter_->width() + 40, counter_->height() + 8);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  const QRectF ring(pill.left() + 8, pill.center().y() - 8, 16, 16);
  p.setPen(QPen(theme().primary, 2));
  // Qt counts arc angles in sixteenths of a degree, with 90 * 16 at twelve o'clock. With 3 of 5
  // seconds left the span is 3456, or 216 degrees; the max() avoids dividing by zero.
  p.drawArc(ring, 90 * 16, int(360 * 16 * double(remaining_) / double(std::max(1, countdown_))));
}

}  // namespace tenvora
