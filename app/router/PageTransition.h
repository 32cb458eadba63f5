#pragma once
#include <QPointF>
#include <QSizeF>

#include "core/foundation/Enums.h"

namespace tenvora {

// What each value of TransitionType (core/foundation/Enums.h) shows, in its declared order:
//  fade 300 ms; slideLeft from the left edge, slideRight from the right, slideUp from below, slideDown from
//  above, 300 ms each; cupertino in from the right while the page below shifts left; material rises and
//  fades in; scale fades in growing from 0.8; rotation fades in turning from half a turn to a full turn;
//  size grows from its centre line (300 ms each); fadeIn 500 ms; none shown and removed at once.

// How the entering page (and the page below it) look at a moment of the transition.
struct TransitionFrame {
  QPointF offset;             // of the entering page, in pixels
  qreal opacity = 1.0;
  qreal scale = 1.0;          // about the centre
  qreal rotationDegrees = 0;  // about the centre
  qreal heightFactor = 1.0;   // of the visible band around the centre line
  qreal belowOffsetX = 0;     // the page below (cupertino only)
};

// progress: 0 (not entered) to 1 (fully shown), linear in time; the kind's curves apply here.
TransitionFrame transitionFrame(TransitionType type, qreal progress, QSizeF size);
int transitionDurationMs(TransitionType type);
// The duration of the same animation run backwards when the page is popped.
int reverseDurationMs(TransitionType type);

}  // namespace tenvora
