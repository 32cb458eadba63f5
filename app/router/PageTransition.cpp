/*
 * Turns a transition kind and a linear progress into durations and the geometry of one frame. The
 * functions keep no state: a caller takes a duration from one of the two duration functions, runs
 * its own clock over it and asks transitionFrame for each moment. Leaving needs no second set of
 * formulas, since progress can run from 1 back to 0.
 */
#include "app/router/PageTransition.h"

#include <algorithm>

#include "core/ui/motion/Curves.h"

namespace tenvora {
namespace {
constexpr int kCustomMs = 300;
constexpr int kFadeInMs = 500;
constexpr int kCupertinoMs = 500;
constexpr int kMaterialMs = 300;
}  // namespace

int transitionDurationMs(TransitionType type) {
  switch (type) {
    case TransitionType::fadeIn: return kFadeInMs;
    case TransitionType::cupertino: return kCupertinoMs;
    case TransitionType::material: return kMaterialMs;
    case TransitionType::none: return 0;
    default: return kCustomMs;
  }
}

// fadeIn has no case here, so it enters in 500 ms but leaves in the default 300 ms.
int reverseDurationMs(TransitionType type) {
  switch (type) {
    case TransitionType::cupertino: return kCupertinoMs;
    case TransitionType::material: return kMaterialMs;
    case TransitionType::none: return 0;
    default: return kCustomMs;
  }
}

TransitionFrame transitionFrame(TransitionType type, qreal t, QSizeF size) {
  t = std::clamp<qreal>(t, 0.0, 1.0);
  TransitionFrame f;
  const qreal w = size.width(), h = size.height();
  switch (type) {
    case TransitionType::fade: f.opacity = t; break;
    case TransitionType::slideLeft: f.offset = {-(1 - t) * w, 0}; break;
    case TransitionType::slideRight: f.offset = {(1 - t) * w, 0}; break;
    case TransitionType::slideUp: f.offset = {0, (1 - t) * h}; break;
    case TransitionType::slideDown: f.offset = {0, -(1 - t) * h}; break;
    case TransitionType::cupertino: {
      // One curved progress moves both pages and keeps them in step: at c = 0.5 and a width of 900
      // the entering page is 450 px to the right and the page below 150 px to the left.
      const qreal c = cubicCurve(0.35, 0.91, 0.33, 0.97).valueForProgress(t);
      f.offset = {(1 - c) * w, 0};
      f.belowOffsetX = -c * w / 3;
      break;
    }
    case TransitionType::material: {
      const qreal c = cubicCurve(0.4, 0.0, 0.2, 1.0).valueForProgress(t);
      f.offset = {0, (1 - c) * h * 0.25};
      f.opacity = c;
      break;
    }
    case TransitionType::scale:
      f.scale = 0.8 + 0.2 * cubicCurve(0.215, 0.61, 0.355, 1.0).valueForProgress(t);
      f.opacity = t;
      break;
    case TransitionType::rotation:
      // Runs from 180 to 360 degrees; the curve rises above 1 near its end, so the page turns
      // slightly past 360 before it settles.
      f.rotationDegrees = 360.0 * (0.5 + 0.5 * cubicCurve(0.175, 0.885, 0.32, 1.275).valueForProgress(t));
      f.opacity = t;
      break;
    case TransitionType::size: f.heightFactor = t; break;
    case TransitionType::fadeIn: f.opacity = cubicCurve(0.42, 0.0, 1.0, 1.0).valueForProgress(t); break;
    case TransitionType::none: break;
  }
  return f;
}

}  // namespace tenvora
