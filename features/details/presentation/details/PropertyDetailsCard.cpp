/*
 * Builds the details card and keeps it in step with form_. buildCardWidget creates the lasting
 * widgets; renderCard then fills the summary, sets the buttons for the current mode and ends in
 * renderSections, which either rebuilds the section fields or updates the existing ones. Input
 * goes the other way: taps and presses call page methods that change form_, and the card is drawn
 * again from it. The syncing_ flag marks changes the code makes itself, so that they are not taken
 * for user input.
 */
#include "features/details/presentation/details/PropertyDetailsPage.h"

// The details card of the page: summary, the form panel and its sections, the action button.
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "core/calendar/format/PatternInputFormatter.h"
#include "core/foundation/EnumNames.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/WrapLayout.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeOption.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/details/UnitIcons.h"

namespace tenvora {
namespace {

// A missing type becomes an empty string, which matches none of the tile names, so no tile is
// drawn as selected.
QString typeKeyOf(const std::optional<std::string>& type) { return type ? QString::fromStdString(*type) : QString(); }
// The type tiles lie in a grid of tiles this size at most.
constexpr int kTypeTileWidth = 200;
constexpr int kTypeTileHeight = 50;

}  // namespace

// Gives the text a section shows as its value. It reads the live inputs, not the saved property,
// so it follows unsaved typing; an empty input or an unknown key gives the "notSet" text.
QString PropertyDetailsPage::valueOf(const QString& key) const {
  const QString notSet = uiText("notSet");
  auto orNotSet = [&](const QString& t) { return t.isEmpty() ? notSet : t; };
  if (key == section::kName) return orNotSet(name_->text());
  if (key == section::kType) return form_.nodeType() ? uiText(typeKeyOf(form_.nodeType())) : notSet;
  if (key == section::kAddress) return orNotSet(address_->text());
  if (key == section::kArea) return orNotSet(area_->text());
  if (key == section::kRooms) {
    // The two counts share one line: only when both are empty is the section unset, otherwise the
    // empty one counts as 0. With "2" bedrooms and no bathrooms the line shows 2 beds and 0 baths.
    if (bedrooms_->text().isEmpty() && bathrooms_->text().isEmpty()) return notSet;
    const QString beds = bedrooms_->text().isEmpty() ? "0" : bedrooms_->text();
    const QString baths = bathrooms_->text().isEmpty() ? "0" : bathrooms_->text();
    return beds + " " + uiText("beds") + ", " + baths + " " + uiText("baths");
  }
  if (key == section::kPicture) return uiText(form_.pictureValueKey());
  return notSet;
}

// Returns null for a section that is not among those currently built, so callers have to check the
// result.
TitledValueField* PropertyDetailsPage::section(const QString& key) const {
  const auto it = sections_.find(key);
  return it == sections_.end() ? nullptr : it->second;
}

// Creates the widgets that renderCard and renderSections fill later. The member pointers set here
// are used there without null checks, which is why renderCard first tests card_.
QWidget* PropertyDetailsPage::buildCardWidget() {
  moreButton_ = new CraftedButton({.label = UiString("more"), .onPressed = [this] { toggleShowMore(); },
                                   .icon = icons::add(), .iconColor = [] { return theme().primary; },
                                   .labelColor = [] { return theme().primary; }, .transparent = true});
  expandButton_ = new CraftedButton({.label = UiString("expand"), .onPressed = [this] { toggleAllExpanded(); },
                                     .icon = icons::expandMore(), .iconColor = [] { return theme().primary; },
                                     .labelColor = [] { return theme().primary; }, .transparent = true});
  // Created without a label and with an empty handler, because both depend on the mode; renderCard
  // sets them.
  action_ = new CraftedButton({.onPressed = [] {},
                               .icon = icons::check(),
                               .iconColor = [] { return theme().onPrimary; },
                               .backgroundColor = [] { return theme().primary; },
                               .labelColor = [] { return theme().onPrimary; },
                               .height = 44,
                               .fullWidth = true});
  action_->setObjectName("detailsAction");
  summary_ = new PropertySummaryView({});
  sectionsBox_ = new QWidget;
  // Return in an input of the open form saves, as the button does.
  setDefaultAction(sectionsBox_, action_);
  auto* sectionsColumn = new QVBoxLayout(sectionsBox_);
  sectionsColumn->setContentsMargins(0, 0, 0, 0);
  sectionsColumn->setSpacing(2);
  // The tile has no toggle of its own: it shares expansion_ with the summary and the action
  // button, so they all open and close the same panel.
  panel_ = new AppExpansionTile({.children = {sectionsBox_},
                                 .initiallyExpanded = expansion_->value(),
                                 .controller = expansion_,
                                 .hideToggle = true,
                                 .headerPadding = {0, 0, 0, 0}});
  return new SectionCard({.title = UiString("propertyDetails"),
                          .icon = icons::building(),
                          .showDivider = true,
                          .headerTrailing = {moreButton_, expandButton_},
                          .actionRow = {action_},
                          .body = {summary_, panel_},
                          .bodyPadding = {4, 0, 4, 8}});
}

// Redraws the whole card from form_ and the inputs. It can be called after any change, and does
// nothing while there is no card yet.
void PropertyDetailsPage::renderCard() {
  if (!card_) return;
  const QString notSet = uiText("notSet");
  auto orNotSet = [&](const QString& t) { return t.isEmpty() ? notSet : t; };
  PropertySummaryView::Inputs s;
  if (form_.isEditMode) s.property = form_.currentProperty;
  s.loaded = loaded_.get();
  // A stored node's summary tells what is saved: the inputs may hold typing that no save has taken yet.
  const PropertyModel* saved = form_.isEditMode && form_.currentProperty ? &*form_.currentProperty : nullptr;
  // In create mode saved is null and the summary follows the inputs as they are typed; in edit
  // mode it keeps showing the stored values until the property itself changes.
  s.nameText = orNotSet(saved ? QString::fromStdString(saved->propertyName) : name_->text());
  s.addressText = orNotSet(saved ? QString::fromStdString(saved->propertyAddress.value_or("")) : address_->text());
  s.areaText = orNotSet(saved ? areaInputText(saved->propertyArea) : area_->text());
  s.typeText = typeKeyOf(form_.nodeType());
  s.condition = form_.condition;
  if (form_.isEditMode && !form_.storedPictures().empty()) s.picture = QString::fromStdString(form_.storedPictures().front());
  // A read-only node gets no expansion control in its summary, matching the form panel and buttons
  // hidden below.
  s.detailsExpansion = form_.isReadOnly() ? nullptr : expansion_;
  s.onNavigateToNode = [this](const PropertyModel& node) { navigateToNode(node); };
  summary_->setInputs(std::move(s));

  moreButton_->setLabel(UiString(form_.showMore ? "less" : "more"));
  expandButton_->setLabel(UiString(form_.allExpanded ? "collapse" : "expand"));
  const bool readOnly = form_.isReadOnly();
  moreButton_->setVisible(!readOnly);
  expandButton_->setVisible(!readOnly);
  action_->setVisible(!readOnly);
  panel_->setVisible(!readOnly);
  // Only a stored node can have a closed form here; in create mode this is false, so the button
  // creates whatever the state of the details section.
  const bool editingClosed = form_.isEditMode && !form_.isSectionOpen(section::kDetails);
  if (editingClosed) {
    action_->setLabel(UiString("editDetails"));
    // In this role the button only opens the form and saves nothing.
    action_->setOnPressed([this] { expansion_->raise(); });
    // The same button also serves as the save button, so a loading state left from that role is
    // cleared.
    action_->setLoading(false);
  } else {
    action_->setLabel(UiString(form_.isEditMode ? "save" : "create"));
    action_->setOnPressed([this] { savePropertyForm(); });
    action_->setLoading(form_.isSaving);
  }
  renderSections();
}

// Works in two ways: when the set of sections or the picture state has changed, all fields are
// torn down and built anew; otherwise the existing fields are updated in place, so that typing
// does not replace the input being typed in.
void PropertyDetailsPage::renderSections() {
  const std::vector<QString> visible = form_.visibleSections();
  // Sums up the picture state that decides which picture editor is built. With two remaining
  // pictures, picking an image turns "0|2" into "1|2", and the difference forces a rebuild with
  // preview and cancel button.
  std::string pictureSig = std::to_string(form_.newImage.has_value()) + "|" + std::to_string(form_.remainingPictures().size());
  if (visible != shownSections_ || pictureSig != pictureSignature_ || sections_.empty()) {
    auto* layout = sectionsBox_->layout();
    // takeAt hands the layout item over to the caller, so the item is deleted here; its widget is
    // a separate object and has to be disposed of on its own.
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* w = item->widget()) {
      w->hide();
      // Deletion is deferred because the call may come from a button inside this very widget: a
      // press on cancel runs cancelPicture, renderCard and then this loop.
      w->deleteLater();
    }
      delete item;
    }
    // Both the map and typeError_ point into the widgets just discarded, so they are reset before
    // new ones are made; buildTypeEditor sets typeError_ again if the type section is visible.
    sections_.clear();
    typeError_ = nullptr;
    const bool busy = form_.isEditMode && form_.isLoading;
    for (const QString& key : visible) {
      // The editor is either a ready widget or a set of text field options; the cast picks the
      // widget form, so a key without a branch below keeps a null editor.
      TitledEditor editor = static_cast<QWidget*>(nullptr);
      QString title, description;
      UiIcon icon;
      if (key == section::kName) {
        title = "name", description = "propertyNameDescription", icon = icons::building();
        editor = CraftedTextField::Options{.controller = name_, .hint = UiString("enterPropertyName"), .isLoading = busy,
                                           .validator = [](const QString& t) -> std::optional<QString> {
                                             if (t.isEmpty()) return uiText("propertyNameRequired");
                                             return std::nullopt;
                                           }};
      } else if (key == section::kType) {
        title = "type", description = "selectPropertyType", icon = icons::levelOther();
        editor = buildTypeEditor();
      } else if (key == section::kAddress) {
        title = "address", description = "propertyAddressDescription", icon = icons::home();
        editor = CraftedTextField::Options{.controller = address_, .hint = UiString("enterPropertyAddress"), .isLoading = busy};
      } else if (key == section::kArea) {
        title = "area", description = "propertyAreaDescription", icon = icons::tune();
        // The pattern allows digits, then an optional point with up to two decimals: of "120.505"
        // the leading match is "120.50", and a text starting with a point has no match.
        editor = CraftedTextField::Options{.controller = area_, .hint = UiString("enterPropertyArea"),
                                           .suffixText = UiString("sqm"), .isLoading = busy,
                                           .keyboardType = Qt::ImhFormattedNumbersOnly,
                                           .inputFormatter = formatterValidator<LeadingMatchInputFormatter>(
                                               QStringLiteral("^\\d+\\.?\\d{0,2}"))};
      } else if (key == section::kRooms) {
        title = "roomDetails", description = "bedAndBathCountInfo", icon = icons::room();
        editor = buildRoomsEditor();
      } else if (key == section::kPicture) {
        title = "picture", description = "propertyPictureDescription", icon = icons::visibility();
        editor = buildPictureEditor();
      }
      auto* field = new TitledValueField({.title = UiString(title),
                                          .description = UiString(description),
                                          .value = valueOf(key),
                                          .icon = icon,
                                          .editor = editor,
                                          .isEditing = form_.isSectionOpen(key),
                                          .onEditingChanged = [this, key](bool open) {
                                            // The update pass further down calls setEditing
                                            // itself; without this check such a change could come
                                            // back as a user's tap and alter the form.
                                            if (!syncing_) setSectionExpanded(key, open);
                                          }});
      field->setObjectName(QStringLiteral("section_%1").arg(key));
      sections_[key] = field;
      layout->addWidget(field);
    }
    shownSections_ = visible;
    pictureSignature_ = pictureSig;
    // The new fields were built with current values, open states and busy flags, so the update
    // pass below has nothing left to do.
    return;
  }
  // Stays set until every field has been updated, so that setEditing cannot reach
  // setSectionExpanded halfway through the loop.
  syncing_ = true;
  // The tiles only draw the form's choice: a tap changes the form, and the tiles follow it here.
  for (PropertyTypeOption* tile : sectionsBox_->findChildren<PropertyTypeOption*>())
    tile->setSelected(tile->objectName() == QStringLiteral("typeTile_%1").arg(typeKeyOf(form_.nodeType())));
  for (const auto& [key, field] : sections_) {
    field->setValue(valueOf(key));
    // Called only on a real difference, so a field already in the right state is left alone.
    if (field->isEditing() != form_.isSectionOpen(key)) field->setEditing(form_.isSectionOpen(key));
  }
  syncing_ = false;
  // In edit mode the inputs show the page's refresh as their busy state.
  const bool busy = form_.isEditMode && form_.isLoading;
  for (CraftedTextField* input : sectionsBox_->findChildren<CraftedTextField*>())
    if (input->isLoading() != busy) input->setLoading(busy);
}

// Builds the four type tiles and, below them, an error row that stays hidden until
// savePropertyForm finds the type missing.
QWidget* PropertyDetailsPage::buildTypeEditor() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* tiles = new QWidget;
  auto* wrap = new WrapLayout(tiles, 8, 8);
  for (const char* type : {"site", "building", "floor", "room"}) {
    const bool selected = form_.nodeType() == std::optional<std::string>(type);
    auto* tile = new PropertyTypeOption({.icon = unitTypeIcon(enumByName<PropertyType>(type)),
                                         .typeKey = QString::fromLatin1(type),
                                         .label = uiText(type),
                                         .selected = selected,
                                         .onTap = [this, t = std::string(type)] {
                                           // A tap on the type already chosen is ignored. Any
                                           // other tap goes to selectType, which itself refuses to
                                           // change a stored node.
                                           if (form_.nodeType() != std::optional<std::string>(t)) selectType(t);
                                         }});
    // The name is more than a label: renderSections compares it with the form's type to decide
    // which tile is selected, so both places must use the same pattern.
    tile->setObjectName(QStringLiteral("typeTile_%1").arg(type));
    tile->setFixedSize(kTypeTileWidth, kTypeTileHeight);
    wrap->addWidget(tile);
  }
  column->addWidget(tiles);
  auto* error = new QWidget;
  auto* errorRow = new QHBoxLayout(error);
  errorRow->setContentsMargins(4, 2, 4, 2);
  errorRow->setSpacing(4);
  errorRow->addWidget(new IconView(icons::error(), 16, [] { return theme().error; }));
  errorRow->addWidget(newTextView(UiString("propertyTypeRequired"), appFont(12), [] { return theme().error; }), 1);
  error->setObjectName("typeError");
  error->hide();
  typeError_ = error;
  column->addWidget(error);
  return box;
}

// Both counts are edited in one section and keep their text in the page's controllers, so a
// rebuild of the widgets does not lose what was typed.
QWidget* PropertyDetailsPage::buildRoomsEditor() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  const bool busy = form_.isEditMode && form_.isLoading;
  row->addWidget(new CraftedTextField({.controller = bedrooms_, .hint = UiString("bedroom"), .suffixText = UiString("count"),
                                       .isLoading = busy, .keyboardType = Qt::ImhDigitsOnly,
                                       .inputFormatter = formatterValidator<AsciiDigitsInputFormatter>()}));
  // Unlike bedrooms, bathrooms may have one decimal: "2.5" matches in full, while of "2.55" only
  // "2.5" does.
  row->addWidget(new CraftedTextField({.controller = bathrooms_, .hint = UiString("bathroom"), .suffixText = UiString("count"),
                                       .isLoading = busy, .keyboardType = Qt::ImhFormattedNumbersOnly,
                                       .inputFormatter = formatterValidator<LeadingMatchInputFormatter>(
                                           QStringLiteral("^\\d+\\.?\\d{0,1}"))}));
  return box;
}

// Shows the picked image if there is one, otherwise the first remaining stored picture or a
// placeholder icon. The choice is made once per build, so a switch between these states depends on
// renderSections rebuilding the section.
QWidget* PropertyDetailsPage::buildPictureEditor() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  if (form_.newImage) {
    // A picked picture is drawn from memory; nothing is written before the save.
    auto* preview = new QLabel;
    QImage image = QImage::fromData(QByteArray::fromStdString(*form_.newImage));
    preview->setPixmap(QPixmap::fromImage(image.scaledToHeight(200, Qt::SmoothTransformation)));
    preview->setAlignment(Qt::AlignCenter);
    preview->setFixedHeight(200);
    preview->setObjectName("newPicturePreview");
    column->addWidget(preview);
  } else {
    const auto remaining = form_.remainingPictures();
    std::optional<QString> path;
    // With no picture left the path stays unset, and the thumbnail is given the placeholder icon
    // to fall back on.
    if (!remaining.empty()) path = QString::fromStdString(remaining.front());
    auto* placeholder = new IconView(icons::brokenImage(), 64, [] { return material::grey(); });
    auto* thumb = new CraftedThumbnail({.path = path, .height = 200, .borderRadius = CornerRadii::all(16),
                                        .placeholder = placeholder});
    thumb->setObjectName("storedPicture");
    column->addWidget(thumb);
  }
  auto* buttons = new QHBoxLayout;
  const bool shows = form_.showsPicture();
  auto* change = new CraftedButton({.label = UiString(shows ? "change" : "selectImage"),
                                    .onPressed = [this] { pickPicture(); },
                                    .icon = icons::visibility()});
  change->setObjectName("pickPicture");
  buttons->addWidget(change);
  if (shows) {
    // A picked image can only be cancelled and a stored one only deleted; with no picture to show,
    // neither button appears and the first one reads "selectImage".
    if (form_.newImage) {
      auto* cancel = new CraftedButton({.label = UiString("cancel"), .onPressed = [this] { cancelPicture(); },
                                        .icon = icons::close()});
      cancel->setObjectName("cancelPicture");
      buttons->addWidget(cancel);
    } else {
      auto* del = new CraftedButton({.label = UiString("delete"), .onPressed = [this] { deletePicture(); },
                                     .icon = icons::deleteItem(), .iconColor = [] { return theme().error; },
                                     .labelColor = [] { return theme().error; }});
      del->setObjectName("deletePicture");
      buttons->addWidget(del);
    }
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  return box;
}

}  // namespace tenvora
