/*
 * Carries the page's edits between the inputs, form_ and the bloc. populate brings a stored node
 * into the inputs without overwriting what the user has changed, fromInputs copies the texts back
 * into form_, and savePropertyForm validates form_ and sends it as a create or update event.
 * Picture changes go through form_ and are marked in edited_, so a later populate keeps them. Most
 * of these methods end in renderCard, which draws the new state.
 */
#include "features/details/presentation/details/PropertyDetailsPage.h"

#include <QPointer>

#include "core/calendar/format/FileSize.h"
#include "core/foundation/AppLog.h"
#include "core/l10n/Translate.h"
#include "core/platform/PickedFile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "features/details/presentation/details/PropertyDetailsParts.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {

void PropertyDetailsPage::prefillNames() {
  // A name is suggested only for a new node under a known parent, and only while the name is
  // empty, so typed text is not replaced.
  if (form_.isEditMode || !form_.parentId || !name_->text().isEmpty() || !isShown()) return;
  auto b = bloc();
  if (!b) return;
  const auto* loaded = std::get_if<PropertiesLoaded>(&b->state());
  if (!loaded) return;
  std::string suggestion;
  if (form_.selectedType == std::optional<std::string>("floor"))
    suggestion = nextFloorName(loaded->properties, *form_.parentId);
  else if (form_.selectedType == std::optional<std::string>("room"))
    suggestion = nextRoomNumber(loaded->properties, *form_.parentId);
  if (!suggestion.empty()) name_->setText(QString::fromStdString(suggestion));
}

void PropertyDetailsPage::populate(const PropertyModel& node) {
  // Another unit, or one just written: what was typed belonged to the old values.
  if (!form_.currentProperty || form_.currentProperty->propertyId != node.propertyId) edited_.clear();
  // populateFrom reloads the form from the node, so an unsaved picture choice is set aside first
  // and put back if the picture was edited.
  const auto keptImage = form_.newImage;
  const auto keptRemovals = form_.removedPictureUrls;
  form_.populateFrom(node);
  if (edited_.isEdited(section::kPicture.toStdString())) {
    form_.newImage = keptImage;
    form_.removedPictureUrls = keptRemovals;
  }
  // Filling the inputs must not count as typing: onTyped returns while this is set and so cannot
  // copy a half-filled set of inputs into form_.
  syncing_ = true;
  // The missing-node placeholder shows under its translated name; fields the user changed keep their text.
  edited_.fill(section::kName.toStdString(), *name_, form_.name);
  edited_.fill(section::kAddress.toStdString(), *address_, form_.address);
  edited_.fill(section::kArea.toStdString(), *area_, form_.area);
  edited_.fill("bedrooms", *bedrooms_, form_.bedrooms);
  edited_.fill("bathrooms", *bathrooms_, form_.bathrooms);
  syncing_ = false;
  // Inputs the user had changed kept their text, so form_ is read back from them; otherwise it
  // would hold the node's values while the inputs show others.
  fromInputs();
  if (edited_.takeNewerData()) showNewerDataKept(this);
}

void PropertyDetailsPage::fromInputs() {
  form_.name = name_->text();
  form_.address = address_->text();
  form_.area = area_->text();
  form_.bedrooms = bedrooms_->text();
  form_.bathrooms = bathrooms_->text();
}

void PropertyDetailsPage::onTyped() {
  if (syncing_) return;
  fromInputs();
  renderCard();
}

void PropertyDetailsPage::selectType(const std::string& type) {
  if (form_.isEditMode) return;
  form_.selectType(type);
  renderCard();
}

void PropertyDetailsPage::pickPicture() {
  if (form_.isReadOnly()) return;
  const std::optional<QString> path = deps_.chooser->chooseImageFile(this);
  if (!path) return;
  // Each pick gets a new number. If pick 1 is still being read when pick 2 starts, the counter is
  // 2, and pick 1 is dropped on resuming.
  takePicture(*path, ++pickGeneration_);
}

QCoro::Task<> PropertyDetailsPage::takePicture(QString path, int generation) {
  // The page may be destroyed while the read is suspended; the guarded pointer then turns null and
  // is tested before any member is touched.
  QPointer<PropertyDetailsPage> self(this);
  const PickedFile picked = co_await readPickedImage(path);
  // Gone, or a later pick was made meanwhile: that one is the user's choice.
  if (!self || generation != pickGeneration_ || form_.isReadOnly()) co_return;
  // Only a picture becomes newImage; any other file changes nothing.
  if (picked.refusal) {
    const bool tooLarge = *picked.refusal == PickRefusal::tooLarge;
    appLog(tooLarge ? "Property picture rejected: the chosen file is too large"
                    : "Property picture rejected: the chosen file is not an image",
           LogLevel::info);
    showErrorMessage(this, tooLarge ? translate("pickedFileTooLarge", {}, {{"size", formatFileSize(kMaxPickedImageBytes)}})
                                    : translate("notAnImageFile"));
    co_return;
  }
  form_.pickPicture(picked.bytes.toStdString());
  edited_.markEdited(section::kPicture.toStdString());
  renderCard();
}

void PropertyDetailsPage::cancelPicture() {
  form_.cancelPicture();
  edited_.markEdited(section::kPicture.toStdString());
  renderCard();
}

void PropertyDetailsPage::deletePicture() {
  form_.deletePicture();
  edited_.markEdited(section::kPicture.toStdString());
  renderCard();
}

void PropertyDetailsPage::savePropertyForm() {
  if (form_.isReadOnly()) return;
  fromInputs();
  // Set before validation and taken back on failure; nothing is drawn in between, so a refused
  // save does not show the button as loading.
  form_.isSaving = true;
  const DetailsForm::Invalid invalid = form_.validate();
  if (!invalid.ok()) {
    form_.isSaving = false;
    if (invalid.nameError) form_.expandedSections[section::kName] = true;
    if (invalid.typeError) form_.expandedSections[section::kType] = true;
    syncing_ = true;
    expansion_->raise();
    syncing_ = false;
    form_.expandedSections[section::kDetails] = true;
    // Drawn before the errors are shown, because this may rebuild the sections: a new type error
    // row starts hidden, and the name field must exist to be validated.
    renderCard();
    if (invalid.nameError)
      if (auto* field = section(section::kName))
        if (auto* edit = qobject_cast<CraftedTextField*>(field->editorView())) edit->validate();
    if (invalid.typeError && typeError_) typeError_->show();
    return;
  }
  // Puts the button into its loading state before the event is sent.
  renderCard();
  auto b = bloc();
  if (!b) return;
  auto request = form_.request(sourceTag_);
  if (auto* create = std::get_if<CreateProperty>(&request)) b->add(std::move(*create));
  else b->add(std::get<UpdateProperty>(std::move(request)));
}

}  // namespace tenvora
