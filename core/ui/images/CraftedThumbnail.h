#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/ui/widgets/Shapes.h"

class QSvgRenderer;

namespace tenvora {

enum class ImageFit { cover, contain, fill };

// The one image box of the screens: a bundled picture ("assets/..."), a local file of the Pictures
// folder or an https address, clipped to rounded corners on a tinted background, with a fallback
// when there is no picture or it cannot be loaded.
class CraftedThumbnail : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<QString> path{};
    std::optional<qreal> aspectRatio{};  // width / height
    std::optional<qreal> width{};
    std::optional<qreal> height{};
    CornerRadii borderRadius = CornerRadii::all(16);
    std::optional<QColor> backgroundColor{};
    ImageFit fit = ImageFit::cover;
    QWidget* icon = nullptr;         // shown instead of any picture; the thumbnail takes ownership
    QWidget* placeholder = nullptr;  // the caller's fallback; the thumbnail takes ownership
    std::function<void()> onTap{};
  };

  // What the box shows at the moment.
  enum class Shown { icon, picture, loading, errorView, fallback, placeholder };

  explicit CraftedThumbnail(Options options, QWidget* parent = nullptr);
  // A square of `size`, or else `width` by `height`.
  static CraftedThumbnail* box(Options options, std::optional<qreal> size, QWidget* parent = nullptr);

  // The file and web cases follow a new path; the bundled-picture case keeps the first one.
  void setPath(std::optional<QString> path);
  Shown shown() const { return shown_; }
  bool showsDefaultPlaceholder() const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return o_.aspectRatio.has_value(); }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void choose();
  void showFallback();
  void layoutChildren();
  QColor background() const;

  Options o_;
  std::optional<QString> initialPath_;
  Shown shown_ = Shown::fallback;
  QImage picture_;
  std::shared_ptr<QSvgRenderer> svg_;
  int loadGeneration_ = 0;
};

// A bundled picture by its extension, filling its place (fit cover); an empty widget of no size
// when there is no path or a raster picture cannot be loaded.
QWidget* assetImageByExtension(const std::optional<QString>& assetPath, QWidget* parent = nullptr);

}  // namespace tenvora
