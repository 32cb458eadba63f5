/*
 * Asks for one image through the native file dialog and hands back its path.
 */
#include <QFileDialog>

#include "core/l10n/Translate.h"
#include "features/details/presentation/details/DetailsDeps.h"

namespace tenvora {
namespace {

class DesktopPictureChooser final : public PictureChooser {
 public:
  std::optional<QString> chooseImageFile(QWidget* parent) override {
    const QString path = QFileDialog::getOpenFileName(parent, translate("selectImage"), QString(),
                                                      "Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)");
    // getOpenFileName gives an empty string on cancel, so callers get nullopt instead and never
    // have to test for an empty path.
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
};

}  // namespace

std::shared_ptr<PictureChooser> desktopPictureChooser() { return std::make_shared<DesktopPictureChooser>(); }

}  // namespace tenvora
