/*
 * Shows a tenant's picture or document above a button to choose a file and, when there is
 * something to show, a second one to cancel or delete. The constructor settles the content once,
 * in a fixed order: picked bytes that decode, then the stored value, then a placeholder. The
 * buttons only call the hooks in the options and change nothing here, so the owner has to build a
 * new editor to show a new state. mediaValueText gives the short text for the same inputs.
 */
#include "features/lease/presentation/tenant/TenantMediaEditor.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "core/ui/text/UiString.h"

namespace tenvora {
namespace {

constexpr int kPictureBoxHeight = 200;
constexpr int kDocumentHeight = 100;
constexpr int kPlaceholderSize = 64;

// An empty stored value counts as none, and so does one marked as removed. The value text and the
// preview share this rule.
bool hasStored(const std::optional<std::string>& stored, bool removed) {
  return stored && !stored->empty() && !removed;
}

// Picked bytes drawn covering a rounded box (they never touch the disk here).
class PickedImageView : public QWidget {
 public:
  PickedImageView(QImage image, int height, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setFixedHeight(height);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    // The clip rounds the corners and also cuts off the parts of the picture that reach beyond the
    // box.
    p.setClipPath(clip);
    // Scales until both sides cover the box, then centres. A 600 by 300 image in a 300 by 200 box
    // becomes 400 by 200 and is drawn from x = -50, so 50 pixels are lost on each side.
    const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.drawImage(target, image_);
  }

 private:
  QImage image_;
};

QWidget* placeholderIcon(const UiIcon& icon, int size, QWidget* parent) {
  return new IconView(icon, size, [] { return placeholderIconColor(); }, parent);
}

}  // namespace

QString mediaValueText(const std::optional<std::string>& pickedBytes, const std::optional<std::string>& storedValue,
                       bool storedRemoved) {
  // A pick comes before a stored value, as in the preview. Only its presence is tested here; the
  // bytes are not decoded.
  if (pickedBytes) return uiText("selected");
  if (hasStored(storedValue, storedRemoved)) return uiText("uploaded");
  return uiText("notSet");
}

TenantMediaEditor::TenantMediaEditor(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  const bool picture = o_.kind == Kind::picture;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  QWidget* view = nullptr;
  // fromData returns a null image for bytes it cannot decode. The preview then falls back to the
  // stored value or the placeholder.
  const QImage picked = o_.pickedBytes ? QImage::fromData(QByteArray::fromStdString(*o_.pickedBytes)) : QImage();
  if (o_.pickedBytes && !picked.isNull()) {
    preview_ = Preview::picked;
    view = new PickedImageView(picked, picture ? kPictureBoxHeight : kDocumentHeight, this);
  } else if (hasStored(o_.storedValue, o_.storedRemoved)) {
    const QString value = QString::fromStdString(*o_.storedValue);
    // A stored PDF is shown as an icon and not handed to the thumbnail. The test ignores case, so
    // "ID.PDF" matches, but it applies to documents only and needs the ending at the very end of
    // the value.
    if (!picture && value.toLower().endsWith(QLatin1String(".pdf"))) {
      preview_ = Preview::storedPdf;
      view = placeholderIcon(leaseIcons::pdfFile(), kDocumentHeight, this);
    } else {
      preview_ = Preview::stored;
      // The thumbnail reads local files from the Pictures tree only and web pictures over https only.
      stored_ = new CraftedThumbnail({.path = value,
                                      .height = qreal(picture ? kPictureBoxHeight : kDocumentHeight),
                                      .borderRadius = CornerRadii::all(12),
                                      .fit = picture ? ImageFit::cover : ImageFit::contain,
                                      .placeholder = placeholderIcon(icons::account(), kPlaceholderSize, nullptr)},
                                     this);
      view = stored_;
    }
  } else {
    preview_ = Preview::placeholder;
    view = placeholderIcon(picture ? icons::account() : leaseIcons::pdfFile(), kPlaceholderSize, this);
  }
  // Icons have a fixed size and are centred. Pictures get no alignment, which lets the layout
  // stretch them over the full width.
  column->addWidget(view, 0, preview_ == Preview::placeholder || preview_ == Preview::storedPdf ? Qt::AlignHCenter
                                                                                                  : Qt::Alignment());

  const bool something = preview_ != Preview::placeholder;
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  // With something on show the label is "change" for both kinds; the kind decides the label only
  // when the editor is empty.
  pick_ = new CraftedButton({.label = UiString(something ? "change" : picture ? "selectImage" : "uploadID"),
                             .onPressed = [this] { if (o_.onPick) o_.onPick(); },
                             .icon = picture ? icons::account() : leaseIcons::pdfFile(),
                             .outlined = true},
                            this);
  row->addWidget(pick_, 1);
  if (something) {
    // Copied into the handler, so the hook that is called always matches the label the button was
    // given: cancel for a pick, delete for a stored value. A hook left unset is skipped.
    const bool wasPicked = preview_ == Preview::picked;
    second_ = new CraftedButton(
        {.label = UiString(wasPicked ? "cancel" : "delete"),
         .onPressed = [this, wasPicked] {
           if (wasPicked && o_.onCancel) o_.onCancel();
           if (!wasPicked && o_.onDelete) o_.onDelete();
         },
         .icon = wasPicked ? icons::close() : icons::deleteItem(),
         .backgroundColor = wasPicked ? ColorRef([] { return material::grey(); }) : ColorRef([] { return theme().error; }),
         .labelColor = [] { return QColor(Qt::white); },
         .foregroundColor = [] { return QColor(Qt::white); }},
        this);
    row->addWidget(second_, 1);
  }
  column->addLayout(row);
}

}  // namespace tenvora
