#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/property/presentation/catalogue/BulkFormModel.h"

class QLineEdit;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class PropertyBloc;
class TextView;
struct CatalogueNeighbours;

// The bulk form in its sheet: sends one bulk request tagged "main_catalogue", stays busy until the tagged
// answer, closes after a success (and the interstitial), keeps its values after a failure.
class PropertyCreateForm : public QWidget {
  Q_OBJECT
 public:
  PropertyCreateForm(std::optional<std::string> parentId, PropertyType level, std::shared_ptr<PropertyBloc> bloc,
                     std::function<void(QWidget*, std::function<void()>)> showInterstitial, QWidget* parent = nullptr);

  BulkFormModel& model() { return model_; }
  bool isBusy() const { return busy_; }
  void create();
  // Re-draws the rows and the summary after a change of the model (the widgets do it themselves).
  void refresh();
  QLineEdit* siteNameField() const { return siteName_; }
  QLineEdit* buildingNameField() const { return buildingName_; }
  TextView* nameError() const { return nameError_; }
  CraftedButton* createButton() const { return createButton_; }
  QString summaryText() const;
  // The parts a sheet keeps in view around the scrolling body.
  QWidget* summaryPart() const { return summaryBox_; }
  QWidget* footPart() const { return foot_; }

 private:
  void buildBody(QVBoxLayout* column);
  void rebuildRows();
  void fillRows();
  void rebuildSummary();
  void setBusy(bool busy);

  BulkFormModel model_;
  std::shared_ptr<PropertyBloc> bloc_;
  std::function<void(QWidget*, std::function<void()>)> showInterstitial_;
  bool busy_ = false;
  QLineEdit* siteName_ = nullptr;
  QLineEdit* buildingName_ = nullptr;
  TextView* nameError_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  QWidget* countsBox_ = nullptr;
  QWidget* summaryBox_ = nullptr;
  QWidget* foot_ = nullptr;
  CraftedButton* createButton_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Subscription subscription_;
};

// The two options for the current level: a single unit (starts its creation) or the bulk form.
class AddPropertyChooser : public QWidget {
  Q_OBJECT
 public:
  AddPropertyChooser(std::optional<std::string> parentId, PropertyType type, std::shared_ptr<PropertyBloc> bloc,
                     std::function<void(QWidget*, std::function<void()>)> showInterstitial, QWidget* parent = nullptr);
  void chooseSingle();
  void chooseBulk();
  // The form the bulk option opened (until it closes).
  PropertyCreateForm* openedForm() const;

 private:
  std::optional<std::string> parentId_;
  PropertyType type_;
  std::shared_ptr<PropertyBloc> bloc_;
  std::function<void(QWidget*, std::function<void()>)> showInterstitial_;
};

// The form's level for the chooser's type: site and building → site, floor → building, room → floor.
PropertyType bulkFormLevelFor(PropertyType typeToAdd);

}  // namespace tenvora
