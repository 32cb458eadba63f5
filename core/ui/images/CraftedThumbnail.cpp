/*
 * The thumbnail decides what to show in choose(), which runs at construction and on each new path,
 * and records the outcome in shown_ together with picture_ or svg_. Painting and child layout only
 * read that state, so a change to it must be followed by layoutChildren() and update(). Web
 * pictures arrive later through a coroutine callback, which checks a generation number before it
 * touches the state. Caller-supplied icon and placeholder widgets are children that are shown or
 * hidden, while everything else is painted directly.
 */
#include "core/ui/images/CraftedThumbnail.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QHash>
#include <QSvgRenderer>

#include <QCoroTask>

#include "core/foundation/AppLog.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/images/ImagePaths.h"
#include "core/ui/images/NetworkImages.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

constexpr qreal kDefaultPlaceholderSize = 48;
const QColor kErrorRed(0xF4, 0x43, 0x36);
const QString kDefaultPlaceholder = QStringLiteral(":/assets/images/product-placeholder.svg");

QString resourceOf(const QString& assetPath) { return ":/" + assetPath; }

// A bundled raster picture, decoded once: every card of a level shows the same placeholder.
QImage bundledImage(const QString& resource) {
  static QHash<QString, QImage> decoded;
  if (auto it = decoded.constFind(resource); it != decoded.constEnd()) return *it;
  QImage image(resource);
  // A failed read is not remembered, so the next request tries again.
  if (!image.isNull()) decoded.insert(resource, image);
  return image;
}

QRectF fitted(const QSizeF& source, const QRectF& box, ImageFit fit) {
  if (fit == ImageFit::fill || source.isEmpty()) return box;
  // For a 200x100 source in a 100x100 box, cover gives 200x100 and spills 50 over each side, while
  // contain gives 100x50 and leaves 25 free above and below.
  const QSizeF scaled =
      source.scaled(box.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  return QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

// One bundled picture filling its place with fit cover.
class AssetPicture : public QWidget {
 public:
  AssetPicture(QImage image, std::shared_ptr<QSvgRenderer> svg, QWidget* parent)
      : QWidget(parent), image_(std::move(image)), svg_(std::move(svg)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cover may give a rectangle larger than the widget; the clip cuts off the excess.
    p.setClipRect(rect());
    if (svg_) svg_->render(&p, fitted(svg_->defaultSize(), rect(), ImageFit::cover));
    else p.drawImage(fitted(image_.size(), rect(), ImageFit::cover), image_);
  }

 private:
  QImage image_;
  std::shared_ptr<QSvgRenderer> svg_;
};

QWidget* emptyView(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setFixedSize(0, 0);
  return w;
}

}  // namespace

CraftedThumbnail::CraftedThumbnail(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), initialPath_(o_.path) {
  ensureControlAssets();
  // Reparenting is what takes ownership: Qt deletes these widgets with the thumbnail.
  for (QWidget* child : {o_.icon, o_.placeholder})
    if (child) child->setParent(this);
  if (o_.onTap) setCursor(Qt::PointingHandCursor);
  if (o_.width && o_.height) setFixedSize(qRound(*o_.width), qRound(*o_.height));
  else if (o_.height) setFixedHeight(qRound(*o_.height));
  else if (o_.width) setFixedWidth(qRound(*o_.width));
  if (o_.aspectRatio) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  if (initialPath_ && isLocalPath(*initialPath_)) {
    consoleLine("CraftedThumbnail initialized with path: " + initialPath_->toStdString());
    const bool exists = !isUncOrDevicePath(*initialPath_) && QFileInfo::exists(*initialPath_);
    consoleLine(std::string("File exists: ") + (exists ? "true" : "false"));
  }
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  choose();
}

CraftedThumbnail* CraftedThumbnail::box(Options options, std::optional<qreal> size, QWidget* parent) {
  if (size) options.width = options.height = size;
  // A ratio left in place would override the height in sizeHint() and heightForWidth().
  options.aspectRatio.reset();
  return new CraftedThumbnail(std::move(options), parent);
}

void CraftedThumbnail::setPath(std::optional<QString> path) {
  // Setting the same path again does nothing, so it does not retry a failed load.
  if (path == o_.path) return;
  o_.path = std::move(path);
  choose();
}

void CraftedThumbnail::showFallback() {
  // The default SVG is loaded only when the caller gave no placeholder. Callers may still change
  // shown_ afterwards, as the web case does.
  shown_ = o_.placeholder ? Shown::placeholder : Shown::fallback;
  if (!o_.placeholder) svg_ = std::make_shared<QSvgRenderer>(kDefaultPlaceholder);
}

bool CraftedThumbnail::showsDefaultPlaceholder() const { return shown_ == Shown::fallback; }

void CraftedThumbnail::choose() {
  // Raised before anything else, so that an answer still on its way for the former path no longer
  // matches and is dropped.
  ++loadGeneration_;
  picture_ = {};
  svg_.reset();
  if (o_.icon) {
    shown_ = Shown::icon;
  } else if (!o_.placeholder || o_.path) {
    // The bundled case tests the first path, not the current one. With "assets/a.png" first and
    // the path then cleared, the picture stays, unless the caller gave a placeholder, which the
    // outer condition then prefers.
    if (initialPath_ && initialPath_->startsWith("assets/")) {
      const QString resource = resourceOf(*initialPath_);
      if (initialPath_->toLower().endsWith(".svg")) {
        auto svg = std::make_shared<QSvgRenderer>(resource);
        if (svg->isValid()) {
          svg_ = svg;
          shown_ = Shown::picture;
        } else {
          showFallback();
        }
      } else if (picture_ = bundledImage(resource); !picture_.isNull()) {
        shown_ = Shown::picture;
      } else {
        showFallback();
      }
    } else if (o_.path) {
      const QString path = QString(*o_.path).replace('\\', '/');
      if (isLocalPath(path)) {
        // The picture is loaded from the canonical path that the check returns, not from the text
        // that was passed in, so the file read is the one that was judged.
        const LocalPicture local = checkLocalPicture(path);
        // A refused path looks like having no picture, while a missing or unreadable file gets the
        // red error view.
        if (local.access == LocalPictureAccess::refused) {
          appLog("Picture outside the Pictures folder not shown", LogLevel::warning);
          showFallback();
        } else if (local.access == LocalPictureAccess::allowed && picture_.load(local.canonicalPath)) {
          shown_ = Shown::picture;
        } else {
          consoleLine("Image.file error for " + path.toStdString() + ": " +
                      (local.access == LocalPictureAccess::missing ? "file not found" : "not a readable picture"));
          shown_ = Shown::errorView;
        }
      } else if (isHttpUrl(*o_.path)) {
        // Prepares the default SVG first, because the loading state paints it until the download
        // ends. A caller's placeholder stays visible instead.
        showFallback();
        shown_ = o_.placeholder ? Shown::placeholder : Shown::loading;
        // If this load starts at generation 3 and setPath() raises it to 4, the callback sees 3 !=
        // 4 and leaves the newer picture alone.
        const int generation = loadGeneration_;
        const QString url = *o_.path;
        QPointer<CraftedThumbnail> self(this);
        QCoro::connect(NetworkImages::instance().load(url), this, [self, generation, url](Result<QImage> result) {
          if (!self || generation != self->loadGeneration_) return;
          if (result) {
            // Painting prefers svg_ over picture_, so the placeholder SVG must go or it would hide
            // the downloaded picture.
            self->svg_.reset();
            self->picture_ = result.value();
            self->shown_ = Shown::picture;
          } else {
            consoleLine("CachedNetworkImage error for " + url.toStdString() + ": " + result.failure().message);
            self->showFallback();
          }
          // Hides the caller's placeholder once the picture is there, or shows it after a failure.
          self->layoutChildren();
          self->update();
        });
      } else {
        showFallback();
      }
    } else {
      showFallback();
    }
  } else {
    shown_ = Shown::placeholder;
  }
  layoutChildren();
  update();
}

QColor CraftedThumbnail::background() const {
  // The default is read from the theme at each paint, so it follows a theme change; a given colour
  // stays fixed.
  return o_.backgroundColor ? *o_.backgroundColor : withAlpha(theme().surfaceContainerHighest, 180);
}

QSize CraftedThumbnail::sizeHint() const {
  const int w = o_.width ? qRound(*o_.width) : 120;
  // The ratio wins over a given height: no width and a ratio of 1.5 give 120 by 80. The test for a
  // positive ratio also prevents a division by zero.
  if (o_.aspectRatio && *o_.aspectRatio > 0) return {w, qRound(w / *o_.aspectRatio)};
  return {w, o_.height ? qRound(*o_.height) : 120};
}

int CraftedThumbnail::heightForWidth(int width) const {
  return o_.aspectRatio && *o_.aspectRatio > 0 ? qRound(width / *o_.aspectRatio) : QWidget::heightForWidth(width);
}

void CraftedThumbnail::layoutChildren() {
  if (o_.icon) {
    o_.icon->setVisible(shown_ == Shown::icon);
    // The size must be settled before the move, since centring uses the child's own rectangle.
    o_.icon->adjustSize();
    o_.icon->move(rect().center() - o_.icon->rect().center());
  }
  if (o_.placeholder) {
    o_.placeholder->setVisible(shown_ == Shown::placeholder);
    o_.placeholder->adjustSize();
    o_.placeholder->move(rect().center() - o_.placeholder->rect().center());
  }
}

void CraftedThumbnail::resizeEvent(QResizeEvent*) { layoutChildren(); }

void CraftedThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the box cancels the tap.
  if (o_.onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) o_.onTap();
}

void CraftedThumbnail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Set before any drawing, so the background, the picture and the error tint all get the rounded
  // corners.
  const QPainterPath clip = roundedPath(rect(), o_.borderRadius);
  p.setClipPath(clip);
  p.fillPath(clip, background());
  switch (shown_) {
    case Shown::picture:
      if (svg_) svg_->render(&p, fitted(svg_->defaultSize(), rect(), o_.fit));
      else p.drawImage(fitted(picture_.size(), rect(), o_.fit), picture_);
      break;
    case Shown::errorView: {
      p.fillRect(rect(), withOpacity(kErrorRed, 0.2));
      const QRectF mark(rect().center() - QPointF(12, 12), QSizeF(24, 24));
      paintIcon(p, mark, icons::error(), kErrorRed);
      break;
    }
    case Shown::fallback:
    case Shown::loading:
      if (svg_) {
        // The default placeholder keeps its 48-unit square in the middle whatever the box size,
        // and ignores the fit option.
        const QRectF square(QPointF(rect().center()) - QPointF(kDefaultPlaceholderSize / 2, kDefaultPlaceholderSize / 2),
                            QSizeF(kDefaultPlaceholderSize, kDefaultPlaceholderSize));
        svg_->render(&p, square);
      }
      break;
    // The child widget draws itself, so only the background is painted here.
    case Shown::icon:
    case Shown::placeholder:
      break;
  }
}

QWidget* assetImageByExtension(const std::optional<QString>& assetPath, QWidget* parent) {
  ensureControlAssets();
  if (!assetPath || assetPath->isEmpty()) return emptyView(parent);
  const QString lower = assetPath->toLower();
  const QString resource = resourceOf(*assetPath);
  if (lower.endsWith(".svg")) return new AssetPicture({}, std::make_shared<QSvgRenderer>(resource), parent);
  QImage image = bundledImage(resource);
  const bool raster = lower.endsWith(".png") || lower.endsWith(".jpg") || lower.endsWith(".jpeg") || lower.endsWith(".webp");
  // Only the listed raster types collapse to an empty widget. Another extension that cannot be
  // decoded still gets an expanding widget that paints only nothing.
  if (raster && image.isNull()) return emptyView(parent);
  return new AssetPicture(std::move(image), nullptr, parent);
}

}  // namespace tenvora
