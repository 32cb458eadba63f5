#pragma once
#include <QString>

#include <optional>

class QWidget;

namespace tenvora {

// Asks the user for one image file; none when the dialog was dismissed. Tests put their own in.
class ImageFilePicker {
 public:
  virtual ~ImageFilePicker() = default;
  virtual std::optional<QString> pickImage(QWidget* parent) = 0;
};

// The platform's open-file dialog, offering image files only.
class FileDialogImagePicker final : public ImageFilePicker {
 public:
  std::optional<QString> pickImage(QWidget* parent) override;
};

}  // namespace tenvora
