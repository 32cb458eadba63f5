/*
 * Runs the modal file dialog, which blocks until it closes, and turns the empty path of a
 * dismissed dialog into nullopt.
 */
#include "features/lease/presentation/tenant/ImageFilePicker.h"

#include <QFileDialog>

#include "core/l10n/Translate.h"

namespace tenvora {

std::optional<QString> FileDialogImagePicker::pickImage(QWidget* parent) {
  const QString path = QFileDialog::getOpenFileName(parent, translate("selectImage"), QString(),
                                                    QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace tenvora
