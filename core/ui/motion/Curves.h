/*
 * Builds the cubic timing curves that animations use, each returned as a new QEasingCurve value.
 */
#pragma once
#include <QEasingCurve>

namespace tenvora {

// A cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
inline QEasingCurve cubicCurve(qreal x1, qreal y1, qreal x2, qreal y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The spline starts at (0,0) by itself, so one segment ending at (1,1) completes it.
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return curve;
}

inline QEasingCurve easeInOutCurve() { return cubicCurve(0.42, 0.0, 0.58, 1.0); }
inline QEasingCurve easeOutCurve() { return cubicCurve(0.0, 0.0, 0.58, 1.0); }
inline QEasingCurve easeInOutCubicEmphasis() { return cubicCurve(0.645, 0.045, 0.355, 1.0); }
inline QEasingCurve easeOutCircCurve() { return cubicCurve(0.075, 0.82, 0.165, 1.0); }

}  // namespace tenvora
