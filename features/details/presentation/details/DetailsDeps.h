#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "features/details/presentation/logs/LogEnvironment.h"

class QWidget;

namespace tenvora {

class BreadcrumbHolder;
class CatalogueFilterHolder;
class Navigator;
class PropertyBloc;
class PropertyLogBloc;

// The platform's chooser of one image file: its path, or none when the user cancelled. Tests replace it.
class PictureChooser {
 public:
  virtual ~PictureChooser() = default;
  virtual std::optional<QString> chooseImageFile(QWidget* parent) = 0;
};
// The desktop file dialog, limited to image files.
std::shared_ptr<PictureChooser> desktopPictureChooser();

// What the details page reads and calls outside itself.
struct DetailsDeps {
  std::function<std::shared_ptr<PropertyBloc>()> propertyBloc;
  // A new log holder for each log page.
  std::function<std::shared_ptr<PropertyLogBloc>()> makeLogBloc;
  std::shared_ptr<BreadcrumbHolder> breadcrumbs;
  std::shared_ptr<CatalogueFilterHolder> filters;
  LogEnvironment env;
  std::shared_ptr<PictureChooser> chooser;  // unset: the desktop dialog
  // Offers an interstitial and calls back when its flow ended; unset: at once (no ads in this build).
  std::function<void(QWidget* context, std::function<void()> done)> showInterstitial;
  Navigator* navigator = nullptr;  // unset: the application's
};

}  // namespace tenvora
