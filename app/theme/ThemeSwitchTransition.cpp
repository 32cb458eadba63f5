/*
 * Hosts the application's content and covers a theme change with a circular reveal. On a change it
 * takes a picture of the content in the old theme, applies the new theme, then runs an animation
 * from 0 to 1. The cover above the content reads that progress to paint the old picture around and
 * inside a growing circle. The picture must be taken before the theme is applied.
 */
#include "app/theme/ThemeSwitchTransition.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// Over the live frame: the old picture outside the growing circle, fading out inside it.
class ThemeSwitchTransition::Cover : public QWidget {
 public:
  explicit Cover(ThemeSwitchTransition* owner) : QWidget(owner), owner_(owner) {
    // The cover lies over the whole content, so without this it would swallow the clicks meant for
    // the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const qreal t = owner_->progress();
    if (t >= 1.0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath all;
    all.addRect(QRectF(rect()));
    QPainterPath circle;
    const qreal r = owner_->circleRadius();
    circle.addEllipse(owner_->circleCentre(), r, r);
    auto paintOld = [&] {
      if (owner_->hasSnapshot()) p.drawPixmap(rect(), owner_->snapshot_);
      else p.fillRect(rect(), theme().surface);  // the first frame appears over an empty background
    };
    p.save();
    p.setClipPath(all.subtracted(circle));
    paintOld();
    p.restore();
    // Inside the circle the new frame fades in with the progress.
    p.setClipPath(circle);
    // At progress 0.25 the old picture is still drawn at 0.75 inside the circle; at 1 paintEvent
    // returns early and only the live content shows.
    p.setOpacity(1.0 - t);
    paintOld();
  }

 private:
  ThemeSwitchTransition* owner_;
};

ThemeSwitchTransition::ThemeSwitchTransition(QWidget* child, ThemeMode mode,
                                             std::function<std::optional<bool>()> isPlatformDark,
                                             std::function<void(bool)> applyTheme, QWidget* parent)
    : QWidget(parent), child_(child), mode_(mode), isPlatformDark_(std::move(isPlatformDark)),
      applyTheme_(std::move(applyTheme)) {
  child_->setParent(this);
  // Created after the child is reparented, so it stacks above it.
  cover_ = new Cover(this);
  reveal_.setParent(this);
  reveal_.setStartValue(0.0);
  reveal_.setEndValue(1.0);
  reveal_.setDuration(int(kThemeRevealDuration.count()));
  reveal_.setEasingCurve(easeInOutCurve());
  connect(&reveal_, &QVariantAnimation::valueChanged, cover_, qOverload<>(&QWidget::update));
  // Frees the picture once the reveal has run to its end. A stop halfway does not emit finished,
  // so a restart keeps the picture just captured.
  connect(&reveal_, &QVariantAnimation::finished, this, [this] { snapshot_ = QPixmap(); });
  light_ = effectiveLight(mode_, isPlatformDark_ ? isPlatformDark_() : std::nullopt);
  if (applyTheme_) applyTheme_(light_);
  reveal_.start();
  // After the first frame the brightness counts as recorded.
  QPointer<ThemeSwitchTransition> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->lastLight_ = self->light_;
  });
}

bool ThemeSwitchTransition::effectiveLight(ThemeMode mode, std::optional<bool> platformDark) {
  switch (mode) {
    case ThemeMode::light: return true;
    case ThemeMode::dark: return false;
    // An unknown platform brightness counts as not dark, so system mode then gives the light
    // theme.
    case ThemeMode::system: return !platformDark.value_or(false);
  }
  return true;
}

void ThemeSwitchTransition::setThemeMode(ThemeMode mode) {
  const bool light = effectiveLight(mode, isPlatformDark_ ? isPlatformDark_() : std::nullopt);
  // A new mode counts even if the brightness stays the same, as from light to system on a light
  // desktop. With the mode unchanged, only a brightness unlike the recorded one starts a reveal.
  const bool changed = mode != mode_ || (lastLight_ && *lastLight_ != light);
  mode_ = mode;
  light_ = light;
  lastLight_ = light;
  if (!changed) return;
  capture();
  if (applyTheme_) applyTheme_(light);
  // start() does nothing on a running animation, so stopping first makes a quick second switch
  // begin again from 0.
  reveal_.stop();
  reveal_.start();
}

void ThemeSwitchTransition::capture() {
  // The flag turns a nested call during the grab into a no-op. The cover is the child's sibling,
  // so a reveal in progress is not in the picture.
  if (capturing_ || !child_) return;
  capturing_ = true;
  // The frame as last painted, still in the old theme.
  QPixmap picture = child_->grab();
  if (picture.isNull()) consoleLine("Error capturing image: the frame has not been painted");
  else snapshot_ = picture;
  capturing_ = false;
}

qreal ThemeSwitchTransition::progress() const {
  // Without a valid value the reveal counts as finished, and the cover paints nothing.
  return reveal_.currentValue().isValid() ? reveal_.currentValue().toReal() : 1.0;
}

QPointF ThemeSwitchTransition::circleCentre() const {
  return light_ ? QPointF(0, height()) : QPointF(width(), 0);
}

// The centre is a corner, so the diagonal just reaches the opposite one: at 800 by 600 the radius
// is 250 at progress 0.25 and 1000 at the end.
qreal ThemeSwitchTransition::circleRadius() const { return progress() * std::hypot(width(), height()); }

void ThemeSwitchTransition::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
  cover_->setGeometry(rect());
  cover_->raise();
}

}  // namespace tenvora
