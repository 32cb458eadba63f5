#pragma once
#include <QColor>
#include <QWidget>

#include <optional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// What a thumbnail shows in place of a missing picture: a bundled picture and, over it, a faint icon, clipped
// to a box with rounded top corners.
class ThumbnailPlaceholder : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<QColor> color{};  // the theme's primary colour when absent
    std::optional<UiIcon> icon{};
    std::optional<QString> picturePath{};
    bool showPicture = true;
  };
  static constexpr int kIconSize = 78;
  static constexpr qreal kTopRadius = 12;

  explicit ThumbnailPlaceholder(Options options, QWidget* parent = nullptr);
  // The picture layer; null when none is drawn.
  QWidget* pictureLayer() const { return picture_; }
  IconView* iconLayer() const { return icon_; }
  QColor iconColor() const;
  // The whole box of the thumbnail that holds it.
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void applyMask();
  Options o_;
  QWidget* picture_ = nullptr;
  IconView* icon_ = nullptr;
};

}  // namespace tenvora
