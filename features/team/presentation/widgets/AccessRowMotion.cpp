/*
 * Keeps at most one animation per id in each of two maps, created on first use and restarted on
 * later changes. Readers pass the look that applies at rest and get the animated value only while
 * a run is in progress, so a row that has never moved needs no entry.
 */
#include "features/team/presentation/widgets/AccessRowMotion.h"

namespace tenvora {

AccessRowMotion::AccessRowMotion(std::function<void()> repaint, QObject* parent)
    : QObject(parent), repaint_(std::move(repaint)) {}

QVariantAnimation* AccessRowMotion::start(std::map<std::string, QVariantAnimation*>& kind, const std::string& id,
                                          qreal from, qreal to) {
  // A reference to the map slot, so the assignment below stores the new animation for later calls.
  QVariantAnimation*& animation = kind[id];
  if (!animation) {
    animation = new QVariantAnimation(this);
    animation->setDuration(int(kAccessRowMotion.count()));
    connect(animation, &QVariantAnimation::valueChanged, this, [this] {
      if (repaint_) repaint_();
    });
  }
  animation->stop();
  animation->setStartValue(from);
  animation->setEndValue(to);
  animation->start();
  return animation;
}

qreal AccessRowMotion::valueOf(const std::map<std::string, QVariantAnimation*>& kind, const std::string& id,
                               qreal settled) {
  const auto it = kind.find(id);
  if (it == kind.end() || it->second->state() != QAbstractAnimation::Running) return settled;
  return it->second->currentValue().toReal();
}

qreal AccessRowMotion::chevronAngle(const std::string& id, bool expanded) const {
  return valueOf(chevrons_, id, expanded ? 90.0 : 0.0);
}

void AccessRowMotion::turnChevron(const std::string& id, bool expanded) {
  // From wherever a turn still under way has got to.
  const qreal now = valueOf(chevrons_, id, expanded ? 0.0 : 90.0);
  start(chevrons_, id, now, expanded ? 90.0 : 0.0);
}

qreal AccessRowMotion::boxFill(const std::string& id, qreal settled) const { return valueOf(boxes_, id, settled); }

void AccessRowMotion::changeBox(const std::string& id, qreal from, qreal to) {
  // The from value counts only when no run is active: a fill going from 0.6 to 1 and reversed at
  // 0.8 continues from 0.8.
  start(boxes_, id, valueOf(boxes_, id, from), to);
}

// Null means this id has never turned; a finished animation is still returned.
QVariantAnimation* AccessRowMotion::chevronTurn(const std::string& id) const {
  const auto it = chevrons_.find(id);
  return it == chevrons_.end() ? nullptr : it->second;
}

QVariantAnimation* AccessRowMotion::boxChange(const std::string& id) const {
  const auto it = boxes_.find(id);
  return it == boxes_.end() ? nullptr : it->second;
}

}  // namespace tenvora
