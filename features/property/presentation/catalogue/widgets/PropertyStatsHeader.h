/*
 * Declares a header that keeps the node id, the last counts seen and the chips drawn from them.
 * Requests go out through the neighbours, and answers come back through the subscription.
 */
#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"
#include "features/property/presentation/catalogue/PropertyStatChips.h"

class QHBoxLayout;

namespace tenvora {

struct CatalogueNeighbours;

// The counts under a level's parent node as a row of chips; asks for them once per node.
class PropertyStatsHeader : public QWidget {
  Q_OBJECT
 public:
  PropertyStatsHeader(PropertyType type, std::optional<std::string> nodeId, const CatalogueNeighbours* neighbours,
                      QWidget* parent = nullptr);
  void setNodeId(std::optional<std::string> nodeId);
  const std::vector<StatChipModel>& chips() const { return chips_; }
  int requests() const { return requests_; }
  QVariantAnimation* sizeAnimation() { return size_; }

  QSize sizeHint() const override;

 private:
  void requestNodeCounts();
  void requestTotalCounts();
  void onCounts();
  void rebuild(const CatalogueCounts& state);

  PropertyType type_;
  std::optional<std::string> nodeId_;
  // Not owned and read again on later changes, so it must outlive the header; null is accepted.
  const CatalogueNeighbours* n_;
  // The counts last seen by the constructor or onCounts, against which the next change is
  // compared.
  CatalogueCounts last_;
  std::vector<StatChipModel> chips_;
  QHBoxLayout* row_ = nullptr;
  QVariantAnimation* size_ = nullptr;
  int requests_ = 0;
  Subscription subscription_;
};

}  // namespace tenvora
