#pragma once
#include <QTreeView>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ui/messages/ToastView.h"
#include "features/property/domain/PropertyModel.h"
#include "features/team/presentation/TeamAccessState.h"

namespace tenvora {

class AccessRowMotion;
class AccessTreeModel;
class TeamAccessBloc;

// How long a toggled subtree shows its spinners, and the wait before the "updated" toast.
inline constexpr std::chrono::milliseconds kToggleProcessingTime{300};
inline constexpr std::chrono::milliseconds kUpdatedToastDelay{100};
inline constexpr int kAccessTreeIndent = 32;

// The property-access tree of one member: a row per property with its check box; a toggle covers the
// property and everything below it, one grant or revoke event per property.
class PropertyAccessTree : public QTreeView {
  Q_OBJECT
 public:
  PropertyAccessTree(const std::vector<PropertyModel>& properties, std::string memberId,
                     std::shared_ptr<TeamAccessBloc> bloc, QWidget* parent = nullptr);
  ~PropertyAccessTree() override;

  AccessTreeModel* accessModel() const { return model_; }
  AccessRowMotion* motion() const { return motion_; }
  // Follows the bloc's state: the boxes, and whether they take taps.
  void applyState(const TeamAccessState& state);
  // The toggle of a node by its current grant (what a tap on its box does).
  void toggle(const std::string& propertyId);
  // What a tap on the row does: expand or collapse a parent, toggle a leaf.
  void tapRow(const std::string& propertyId);
  void setAllExpanded(bool expanded);
  const std::set<std::string>& processingIds() const { return processing_; }
  // Ends the toggles still showing their spinners now (tests; the timers do it otherwise).
  void finishProcessing();

  // The check box of a row, in viewport coordinates.
  QRect checkBoxRect(const QModelIndex& index) const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

 private:
  struct Pending;
  void endToggle(std::uint64_t toggleId);
  // The shown rows' box fills as drawn once settled, by property id.
  std::map<std::string, qreal> boxFills() const;
  void animateBoxes(const std::map<std::string, qreal>& before);

  AccessTreeModel* model_ = nullptr;
  AccessRowMotion* motion_ = nullptr;
  std::string memberId_;
  std::shared_ptr<TeamAccessBloc> bloc_;
  std::set<std::string> processing_;
  std::vector<std::unique_ptr<Pending>> pending_;
  ToastHandle toast_;  // the tree's own processing toast
  std::uint64_t toggles_ = 0;
};

}  // namespace tenvora
