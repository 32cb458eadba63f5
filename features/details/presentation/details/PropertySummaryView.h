#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyModel.h"

class QVariantAnimation;

namespace tenvora {

class CraftedThumbnail;
class FlagNotifier;
class LoadedProperties;

// The picture card at the top of the details card: picture or type icon, ancestor chips, condition badge and
// the information panel (or the hint while the unit has no name). A tap toggles the form panel.
class PropertySummaryView : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    std::optional<PropertyModel> property;
    const LoadedProperties* loaded = nullptr;  // the page's; outlives the card
    QString nameText, addressText, areaText;   // texts, or the translation of "notSet"
    QString typeText;
    std::optional<AssetCondition> condition;
    std::optional<QString> picture;
    FlagNotifier* detailsExpansion = nullptr;  // stays the page's
    std::function<void(const PropertyModel&)> onNavigateToNode;
  };

  explicit PropertySummaryView(Inputs inputs, QWidget* parent = nullptr);
  // New inputs: the overlays are laid out anew; the picture reloads only when it changed.
  void setInputs(Inputs inputs);

  static constexpr int kPictureHeight = 250;
  const Inputs& inputs() const { return in_; }
  QVariantAnimation* pressAnimation() const { return press_; }
  CraftedThumbnail* thumbnail() const { return thumbnail_; }
  QWidget* chipRow() const { return chips_; }
  QWidget* panel() const { return panel_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void rebuildOverlays();
  void placeOverlays();
  bool hasName() const;

  Inputs in_;
  CraftedThumbnail* thumbnail_ = nullptr;
  bool drawingShown_ = false;  // the type's drawing stands in for a picture
  QWidget* chips_ = nullptr;
  QWidget* badge_ = nullptr;
  QWidget* panel_ = nullptr;
  QVariantAnimation* press_ = nullptr;
  qreal scale_ = 1.0;
  bool pressed_ = false;
};

}  // namespace tenvora
