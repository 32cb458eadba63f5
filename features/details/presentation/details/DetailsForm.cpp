/*
 * Holds the logic of the details page without widgets: a form is opened by start(), filled by
 * populateFrom() once a node is known, changed by user actions, then checked by validate() and
 * turned into a create or update message by request(). What is visible is worked out on demand
 * from the mode, the type and the parent id, so nothing has to be kept in step. Picture changes
 * are only noted in newImage and removedPictureUrls until request() carries them out of the form.
 */
#include "features/details/presentation/details/DetailsForm.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"
#include "features/property/domain/WholeNumber.h"

namespace tenvora {
namespace {

// Gives the fewest digits that still read back as the same double, so filling an input and parsing
// it again does not alter the value.
QString shortest(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The isfinite test and the 1e15 bound keep the later cast to qint64 in range, where the
// conversion is exact.
bool isWhole(double v) { return std::isfinite(v) && std::floor(v) == v && std::abs(v) < 1e15; }

// The unsigned char parameter matters: std::tolower is undefined for negative values, which plain
// char can yield for non-ASCII bytes.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::optional<std::string> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

}  // namespace

// Commas count as grouping marks, so "1,250.5" is read as 1250.5.
std::optional<double> parseFormNumber(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString plain = text;
  plain.remove(',');
  return readRealText(plain.toStdString());
}

// A fractional 72.5 stays "72.5"; none gives an empty input, which parseFormNumber turns back into
// none.
QString areaInputText(const std::optional<double>& value) {
  if (!value) return {};
  return isWhole(*value) ? QString::number(qint64(*value)) + ".0" : shortest(*value);
}

QString countInputText(const std::optional<double>& value) {
  if (!value) return {};
  return isWhole(*value) ? QString::number(qint64(*value)) : shortest(*value);
}

// The text is lower-cased before the lookup, so stored names match whatever their case.
std::optional<PropertyType> propertyTypeOfText(const std::string& text) {
  if (auto type = enumByName<PropertyType>(lower(text))) return type;
  appLog("Error converting string '" + text + "' to PropertyType: no such value", LogLevel::debug);
  return std::nullopt;
}

// Only a new node of a type other than site gets selectedType here; for a new site it stays unset,
// the type section is shown and validate() demands a choice.
DetailsForm DetailsForm::start(const std::string& propertyId, PropertyType propertyType,
                               const std::optional<std::string>& parentId) {
  DetailsForm f;
  f.isEditMode = !propertyId.empty();
  for (const QString& key : {section::kDetails, section::kName, section::kType, section::kAddress, section::kArea,
                             section::kRooms, section::kPicture})
    f.expandedSections[key] = true;
  // A new node opens with the panel open, a stored one with it closed.
  f.expandedSections[section::kDetails] = !f.isEditMode;
  if (!propertyId.empty()) f.propertyId = propertyId;
  f.propertyType = propertyType;
  if (!f.isEditMode && propertyType != PropertyType::site) {
    f.selectedType = std::string(enumName(propertyType));
    f.typeLocked = true;
  }
  // An empty parent id is dropped, because isRootNode() and showAddressField() test only
  // has_value() in create mode.
  if (parentId && !parentId->empty()) f.parentId = parentId;
  return f;
}

std::optional<std::string> DetailsForm::nodeType() const {
  if (!isEditMode) return selectedType ? std::optional<std::string>(lower(*selectedType)) : std::nullopt;
  if (!currentProperty || !currentProperty->propertyType) return std::nullopt;
  return lower(*currentProperty->propertyType);
}

// In edit mode a node that has not been set yet counts as a root.
bool DetailsForm::isRootNode() const {
  if (!isEditMode) return !parentId.has_value();
  return !currentProperty || !currentProperty->parentId.has_value();
}

// In create mode the field waits for a type, then shows for a site or for any node without a
// parent: a room under a building hides it, a building without a parent shows it. In edit mode an
// empty stored parent id counts as no parent.
bool DetailsForm::showAddressField() const {
  if (!isEditMode) {
    if (!selectedType) return false;
    return !(lower(*selectedType) != "site" && parentId.has_value());
  }
  return !(currentProperty && currentProperty->parentId && !currentProperty->parentId->empty());
}

bool DetailsForm::isSectionShown(const QString& key) const {
  if (key == section::kName || key == section::kArea) return true;
  if (key == section::kType) return !isEditMode && !typeLocked;
  if (key == section::kAddress) return showAddressField();
  // Rooms and buildings show this section wherever they sit. Another type needs to be a root and
  // not a site, so a floor with a parent hides it, while a parentless new node with no type chosen
  // yet shows it.
  if (key == section::kRooms) {
    const auto type = nodeType();
    if (type == "room" || type == "building") return true;
    return isRootNode() && type != "site";
  }
  if (key == section::kPicture) return showMore;
  return false;
}

std::vector<QString> DetailsForm::visibleSections() const {
  std::vector<QString> out;
  for (const QString& key :
       {section::kName, section::kType, section::kAddress, section::kArea, section::kRooms, section::kPicture})
    if (isSectionShown(key)) out.push_back(key);
  return out;
}

// Uses find() because operator[] would insert the key and is not available on a const map; an
// unknown key counts as closed.
bool DetailsForm::isSectionOpen(const QString& key) const {
  const auto it = expandedSections.find(key);
  return it != expandedSections.end() && it->second;
}

// Every input is overwritten and pending picture changes are dropped, so calling this during
// editing loses unsaved work. With an unchanged id, currentProperty stays as it was and only the
// inputs take the passed values.
void DetailsForm::populateFrom(const PropertyModel& node) {
  if (!currentProperty || currentProperty->propertyId != node.propertyId) currentProperty = node;
  name = QString::fromStdString(node.propertyName);
  address = QString::fromStdString(node.propertyAddress.value_or(""));
  area = areaInputText(node.propertyArea);
  bedrooms = countInputText(node.bedroomCount);
  bathrooms = countInputText(node.bathroomCount);
  condition = node.propertyCondition;
  owners = node.owners.value_or(std::vector<PropertyOwner>{});
  newImage.reset();
  removedPictureUrls.clear();
}

// Closing one section clears allExpanded, so the next toggleAllExpanded() opens everything again.
// Opening the last closed one does not set it.
void DetailsForm::setSectionExpanded(const QString& key, bool open) {
  expandedSections[key] = open;
  if (!open) allExpanded = false;
}

// The result follows the new allExpanded alone; the passed flag is overwritten in both branches.
// Collapsing also resets showMore, which takes the picture section out of view.
bool DetailsForm::toggleAllExpanded(bool panelOpen) {
  allExpanded = !allExpanded;
  const QString five[] = {section::kName, section::kType, section::kAddress, section::kArea, section::kRooms};
  if (allExpanded) {
    panelOpen = true;
    for (const auto& k : five) expandedSections[k] = true;
    if (showMore) expandedSections[section::kPicture] = true;
  } else {
    panelOpen = false;
    for (const auto& k : five) expandedSections[k] = false;
    expandedSections[section::kPicture] = false;
    showMore = false;
  }
  expandedSections[section::kDetails] = panelOpen;
  return panelOpen;
}

// Showing more while not everything is expanded opens the other sections and the panel too, since
// the picture section lies inside it. Hiding closes only the picture section and returns the panel
// flag unchanged.
bool DetailsForm::toggleShowMore(bool panelOpen) {
  showMore = !showMore;
  if (showMore) {
    if (!allExpanded) {
      allExpanded = true;
      panelOpen = true;
      for (const QString& k : {section::kName, section::kType, section::kAddress, section::kArea, section::kRooms})
        expandedSections[k] = true;
    }
    expandedSections[section::kPicture] = true;
  } else {
    expandedSections[section::kPicture] = false;
  }
  expandedSections[section::kDetails] = panelOpen;
  return panelOpen;
}

// Choosing a type drops the parent, so the new node becomes a root and its address field is shown
// for any type.
void DetailsForm::selectType(const std::string& type) {
  selectedType = type;
  parentId.reset();
}

std::vector<std::string> DetailsForm::storedPictures() const {
  if (!currentProperty || !currentProperty->propertyPictureUrls) return {};
  return *currentProperty->propertyPictureUrls;
}

std::vector<std::string> DetailsForm::remainingPictures() const {
  std::vector<std::string> out;
  for (const auto& url : storedPictures())
    if (std::find(removedPictureUrls.begin(), removedPictureUrls.end(), url) == removedPictureUrls.end())
      out.push_back(url);
  return out;
}

void DetailsForm::pickPicture(std::string bytes) {
  newImage = std::move(bytes);
  // A picked picture replaces every stored one at the next save.
  removedPictureUrls = isEditMode ? storedPictures() : std::vector<std::string>{};
}

// Clearing the removal list brings the stored pictures back, which also undoes an earlier
// deletePicture().
void DetailsForm::cancelPicture() {
  newImage.reset();
  removedPictureUrls.clear();
}

// Only marks the stored pictures; remainingPictures() then leaves them out, and the list goes out
// with the update request.
void DetailsForm::deletePicture() {
  removedPictureUrls = storedPictures();
  newImage.reset();
}

// The picked image is tested first, because picking in edit mode also fills the removal list.
// After deletePicture() the list is non-empty, so the key is "notSet".
QString DetailsForm::pictureValueKey() const {
  if (newImage) return "selected";
  if (isEditMode && !storedPictures().empty() && removedPictureUrls.empty()) return "uploaded";
  return "notSet";
}

// A locked type was set by start(), so the type is checked only when the user has to choose it.
DetailsForm::Invalid DetailsForm::validate() const {
  Invalid out;
  if (name.isEmpty()) out.nameError = "propertyNameRequired";
  if (!isEditMode && !typeLocked && !selectedType) out.typeError = "propertyTypeRequired";
  return out;
}

// In edit mode currentProperty must be set before this is called, as it is dereferenced without a
// check. Fields the inputs do not cover, owners included, are copied from that stored node so that
// the update carries them along.
std::variant<CreateProperty, UpdateProperty> DetailsForm::request(const std::string& sourceTag) const {
  std::vector<ImageBytes> images;
  if (newImage) images.push_back(*newImage);
  PropertyModel node;
  node.propertyName = name.toStdString();
  node.propertyArea = parseFormNumber(area);
  node.bedroomCount = parseFormNumber(bedrooms);
  node.bathroomCount = parseFormNumber(bathrooms);
  node.propertyCondition = condition;
  if (!isEditMode) {
    node.propertyType = selectedType;
    node.parentId = parentId;
    // An address typed before the field was hidden is not sent with a new node.
    node.propertyAddress = showAddressField() ? nonEmpty(address) : std::nullopt;
    return CreateProperty{std::move(node), std::move(images), sourceTag};
  }
  const PropertyModel& stored = *currentProperty;
  node.propertyId = stored.propertyId;
  node.userId = stored.userId;
  node.parentId = stored.parentId;
  node.propertyType = stored.propertyType;
  node.owners = stored.owners;
  node.createdBy = stored.createdBy;
  node.propertyPictureUrls = stored.propertyPictureUrls;
  // While the field is hidden the stored address is kept; when it is shown and empty, the update
  // carries no address.
  node.propertyAddress = showAddressField() ? nonEmpty(address) : stored.propertyAddress;
  return UpdateProperty{std::move(node), std::move(images), removedPictureUrls, sourceTag};
}

}  // namespace tenvora
