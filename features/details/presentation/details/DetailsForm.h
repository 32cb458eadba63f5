#pragma once
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/data/models/PropertyOwner.h"
#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyModel.h"
#include "features/property/presentation/PropertyEvent.h"

namespace tenvora {

// The keys of the form's open/closed sections; "Property Details" is the form panel as a whole.
namespace section {
inline const QString kDetails = QStringLiteral("Property Details");
inline const QString kName = QStringLiteral("Property Name");
inline const QString kType = QStringLiteral("Property Type");
inline const QString kAddress = QStringLiteral("Property Address");
inline const QString kArea = QStringLiteral("Property Area");
inline const QString kRooms = QStringLiteral("Room Details");
inline const QString kPicture = QStringLiteral("Property Picture");
}  // namespace section

// Everything the details page edits, without the widgets: what the page shows is derived from it, and every
// user action is a change of it. Numbers are kept as the typed texts.
struct DetailsForm {
  bool isEditMode = false;
  std::optional<std::string> propertyId;
  std::optional<PropertyType> propertyType;
  std::optional<PropertyModel> currentProperty;
  std::optional<std::string> selectedType;  // lower-case type name of the node to create
  std::optional<std::string> parentId;
  bool typeLocked = false;
  QString name, address, area, bedrooms, bathrooms;
  std::optional<AssetCondition> condition;
  std::vector<PropertyOwner> owners;
  std::optional<std::string> newImage;  // picked bytes, not yet saved
  std::vector<std::string> removedPictureUrls;
  std::map<QString, bool> expandedSections;
  bool allExpanded = false;
  bool showMore = false;
  bool isLoading = false;
  bool isSaving = false;
  int selectedSectionTab = 0;
  // The node id is not in the loaded list: a placeholder is shown, and nothing may be saved over it.
  bool notFound = false;

  // Opening state: edit mode for a non-empty id; a building, floor or room to create has its type locked.
  static DetailsForm start(const std::string& propertyId, PropertyType propertyType,
                           const std::optional<std::string>& parentId);

  // The node's type in lower case: the chosen type (create) or the stored node's (edit).
  std::optional<std::string> nodeType() const;
  bool isRootNode() const;
  bool showAddressField() const;
  bool isSectionShown(const QString& key) const;
  std::vector<QString> visibleSections() const;
  bool isSectionOpen(const QString& key) const;
  // Read-only: the missing-node placeholder.
  bool isReadOnly() const { return notFound; }
  // Lower tabs: only for a stored node that is not the placeholder.
  bool hasLowerTabs() const { return isEditMode && currentProperty && currentProperty->propertyId && !notFound; }

  // Fills the inputs from the node (keeps a current node with the same id).
  void populateFrom(const PropertyModel& node);
  // Section state.
  void setSectionExpanded(const QString& key, bool open);
  // The panel flag afterwards.
  bool toggleAllExpanded(bool panelOpen);
  bool toggleShowMore(bool panelOpen);
  void selectType(const std::string& type);

  // Pictures.
  std::vector<std::string> storedPictures() const;
  std::vector<std::string> remainingPictures() const;
  bool showsPicture() const { return newImage.has_value() || !remainingPictures().empty(); }
  void pickPicture(std::string bytes);
  void cancelPicture();
  void deletePicture();
  // "selected", "uploaded" or "notSet".
  QString pictureValueKey() const;

  // Validation: the keys of the failing sections and the text key of each error.
  struct Invalid {
    std::optional<QString> nameError;
    std::optional<QString> typeError;
    bool ok() const { return !nameError && !typeError; }
  };
  Invalid validate() const;
  // The request to send (CreateProperty in create mode, UpdateProperty in edit mode).
  std::variant<CreateProperty, UpdateProperty> request(const std::string& sourceTag) const;
};

// A number input: empty gives none; "," removed, then the whole rest must read as one real number.
std::optional<double> parseFormNumber(const QString& text);
// Area as standard decimal text (120 gives "120.0"); counts without decimals when whole (3.0 gives "3").
QString areaInputText(const std::optional<double>& value);
QString countInputText(const std::optional<double>& value);
// "site" → site; any other text gives none (logged).
std::optional<PropertyType> propertyTypeOfText(const std::string& text);

}  // namespace tenvora
