#pragma once
#include <QObject>
#include <QVariantAnimation>

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace tenvora {

inline constexpr std::chrono::milliseconds kAccessRowMotion{200};

// The tree rows' animations, one per property and kind: the chevron's turn and the check box's fill.
// Each runs from the look it shows to the new one and asks for a repaint on every step.
class AccessRowMotion : public QObject {
 public:
  AccessRowMotion(std::function<void()> repaint, QObject* parent);

  // Chevron angle in degrees, 0 (collapsed) to 90 (expanded).
  qreal chevronAngle(const std::string& id, bool expanded) const;
  void turnChevron(const std::string& id, bool expanded);
  // Fill opacity of the box: 0 empty, 0.6 partial, 1 granted.
  qreal boxFill(const std::string& id, qreal settled) const;
  void changeBox(const std::string& id, qreal from, qreal to);

  QVariantAnimation* chevronTurn(const std::string& id) const;
  QVariantAnimation* boxChange(const std::string& id) const;

 private:
  QVariantAnimation* start(std::map<std::string, QVariantAnimation*>& kind, const std::string& id, qreal from,
                           qreal to);
  static qreal valueOf(const std::map<std::string, QVariantAnimation*>& kind, const std::string& id, qreal settled);

  std::function<void()> repaint_;
  std::map<std::string, QVariantAnimation*> chevrons_, boxes_;
};

}  // namespace tenvora
