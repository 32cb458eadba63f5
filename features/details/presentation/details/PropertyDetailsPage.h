#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/ui/fields/EditedFields.h"
#include "features/property/presentation/PropertyState.h"
#include "features/details/presentation/details/DetailsDeps.h"
#include "features/details/presentation/details/DetailsForm.h"
#include "features/details/presentation/details/UnitFacts.h"
#include "features/details/presentation/tabview/TabPageBuilders.h"

class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class FlagNotifier;
class AppExpansionTile;
class DetailsLowerTabs;
class PropertySummaryView;
class PullToRefresh;
class TextController;
class TitledValueField;

inline constexpr const char* kParentOptionsSource = "property_details_parent_options";

// One node for viewing and editing, or the fields of a new one. Talks to PropertyBloc only, with a source
// tag of its own; the first page of the per-unit tab view and the page of "/property-details".
class PropertyDetailsPage : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    std::string propertyId{};
    PropertyType propertyType = PropertyType::site;
    std::optional<std::string> parentId{};
    RequestTab onRequestTab{};
  };
  PropertyDetailsPage(Inputs inputs, DetailsDeps deps, QWidget* parent = nullptr);
  ~PropertyDetailsPage() override;

  const DetailsForm& form() const { return form_; }
  const std::string& sourceTag() const { return sourceTag_; }
  const std::string& ownersTag() const { return ownersTag_; }
  const LoadedProperties& loaded() const { return *loaded_; }

  // A state of PropertyBloc, as the page's subscription hands it over (tests call it directly).
  void onState(const PropertyState& state);
  // Which states reach the listener and the builder.
  static bool listenerTakes(const PropertyState& state, const DetailsForm& form, const std::string& sourceTag);
  static bool builderTakes(const PropertyState& state, const std::string& sourceTag);

  // User actions (the buttons call these).
  void refresh();
  // The pull-to-refresh of edit mode (drag, wheel, F5).
  PullToRefresh* pull() const { return pull_; }
  void savePropertyForm();
  void pickPicture();
  void cancelPicture();
  void deletePicture();
  void selectType(const std::string& type);
  void toggleAllExpanded();
  void toggleShowMore();
  void setSectionExpanded(const QString& key, bool open);
  void navigateToNode(const PropertyModel& node);
  void addOwnerFlow();
  void editOwner(const PropertyOwner& owner);
  void deleteOwner(const PropertyOwner& owner);

  // Parts, for tests.
  TextController* nameInput() const { return name_; }
  TextController* addressInput() const { return address_; }
  TextController* areaInput() const { return area_; }
  TextController* bedroomsInput() const { return bedrooms_; }
  TextController* bathroomsInput() const { return bathrooms_; }
  CraftedButton* actionButton() const { return action_; }
  PropertySummaryView* summary() const { return summary_; }
  DetailsLowerTabs* lowerTabs() const { return lower_; }
  TitledValueField* section(const QString& key) const;
  FlagNotifier* detailsExpansion() const { return expansion_; }

 protected:

 private:
  QCoro::Task<> refreshAndWait();
  // The picked file is read and checked off the UI thread; only the latest pick is taken.
  QCoro::Task<> takePicture(QString path, int generation);
  PullToRefresh* pull_ = nullptr;
  void listen(const PropertyState& state);
  void afterFirstFrame();
  void prefillNames();
  void populate(const PropertyModel& node);
  void fromInputs();
  void onTyped();
  void render();
  void renderBody();
  void renderCard();
  void showExpansion(bool open);
  void renderSections();
  void renderLowerTabs();
  QWidget* buildCardWidget();
  QWidget* buildTypeEditor();
  QWidget* buildRoomsEditor();
  QWidget* buildPictureEditor();
  QString valueOf(const QString& key) const;
  bool isShown() const;
  std::shared_ptr<PropertyBloc> bloc() const;
  void afterCreate(PropertyModel created);
  void retranslate();

  Inputs in_;
  DetailsDeps deps_;
  DetailsForm form_;
  std::string sourceTag_;
  std::string ownersTag_;
  std::unique_ptr<LoadedProperties> loaded_;
  PropertyState builderState_;
  Subscription states_;
  Subscription language_;
  bool closing_ = false;
  bool syncing_ = false;
  EditedFields edited_;  // what the user changed since the form last took the stored unit
  int pickGeneration_ = 0;

  TextController* name_;
  TextController* address_;
  TextController* area_;
  TextController* bedrooms_;
  TextController* bathrooms_;
  FlagNotifier* expansion_;

  QVBoxLayout* column_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* stateView_ = nullptr;
  QWidget* card_ = nullptr;
  PropertySummaryView* summary_ = nullptr;
  AppExpansionTile* panel_ = nullptr;
  QWidget* sectionsBox_ = nullptr;
  std::map<QString, TitledValueField*> sections_;
  std::vector<QString> shownSections_;
  std::string pictureSignature_;
  CraftedButton* action_ = nullptr;
  CraftedButton* moreButton_ = nullptr;
  CraftedButton* expandButton_ = nullptr;
  QWidget* typeError_ = nullptr;
  DetailsLowerTabs* lower_ = nullptr;
};

}  // namespace tenvora
