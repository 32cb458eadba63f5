#include "features/details/presentation/details/PropertyDetailsPage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/property/presentation/PropertyReloadAnswer.h"
#include "core/calendar/format/PatternInputFormatter.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/OptionChip.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/WrapLayout.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueStateListener.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"
#include "features/details/presentation/details/OwnerForm.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/details/presentation/details/UnitIcons.h"

namespace tenvora {
namespace {
constexpr int kPageLoadingHeight = 140;
constexpr const char* kOwnersSuffix = "_owners";

void showErrorMessage(QWidget* context, const QString& message) {
  showToast(context, message, {.icon = icons::error(), .isError = true});
}

}  // namespace

PropertyDetailsPage::PropertyDetailsPage(Inputs inputs, DetailsDeps deps, QWidget* parent)
    : QWidget(parent),
      in_(std::move(inputs)),
      deps_(std::move(deps)),
      form_(DetailsForm::start(in_.propertyId, in_.propertyType, in_.parentId)),
      loaded_(std::make_unique<LoadedProperties>()),
      builderState_(PropertyInitial{}) {
  sourceTag_ = "property_details_" + newUuid();
  ownersTag_ = sourceTag_ + kOwnersSuffix;
  if (!deps_.chooser) deps_.chooser = desktopPictureChooser();
  setFocusPolicy(Qt::StrongFocus);
  name_ = new TextController({}, this);
  address_ = new TextController({}, this);
  area_ = new TextController({}, this);
  bedrooms_ = new TextController({}, this);
  bathrooms_ = new TextController({}, this);
  for (TextController* c : {name_, address_, area_, bedrooms_, bathrooms_})
    connect(c, &TextController::textChanged, this, [this] { onTyped(); });
  edited_.track(section::kName.toStdString(), *name_);
  edited_.track(section::kAddress.toStdString(), *address_);
  edited_.track(section::kArea.toStdString(), *area_);
  edited_.track("bedrooms", *bedrooms_);
  edited_.track("bathrooms", *bathrooms_);
  expansion_ = new FlagNotifier(!form_.isEditMode, this);
  connect(expansion_, &FlagNotifier::changed, this, [this](bool open) {
    if (syncing_) return;
    setSectionExpanded(section::kDetails, open);
  });

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 0);
  progress_->setFixedHeight(3);
  progress_->setTextVisible(false);
  column_->addWidget(progress_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(8, 8, 8, 8);
  contentColumn->setSpacing(8);
  scroll_->setWidget(content_);
  column_->addWidget(scroll_, 1);
  // In edit mode the page can always be pulled, the message without a node too.
  pull_ = new PullToRefresh(
      [this] { return form_.isEditMode && (!scroll_->isVisible() || scroll_->verticalScrollBar()->value() == 0); },
      [this] { return refreshAndWait(); }, this);
  pull_->watch(scroll_->viewport());
  pull_->refreshOnKey(this, [this] { return form_.isEditMode; });

  if (auto b = bloc()) {
    QPointer<PropertyDetailsPage> self(this);
    states_ = b->listen([self](const PropertyState& state) {
      if (self && !self->closing_) self->onState(state);
    });
  }
  language_ = onUiTextsChanged([this] { retranslate(); });
  render();
  QPointer<PropertyDetailsPage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->afterFirstFrame();
  });
}

PropertyDetailsPage::~PropertyDetailsPage() {
  closing_ = true;
  states_ = {};
  language_ = {};
}

void PropertyDetailsPage::retranslate() {
  // The card is built from translated texts: build it anew; the inputs keep their text.
  if (card_) {
    delete card_;
    card_ = nullptr;
    summary_ = nullptr;
    panel_ = nullptr;
    sectionsBox_ = nullptr;
    action_ = moreButton_ = expandButton_ = nullptr;
    typeError_ = nullptr;
    sections_.clear();
    shownSections_.clear();
    if (QLayoutItem* stretch = content_->layout()->itemAt(content_->layout()->count() - 1); stretch && stretch->spacerItem())
      delete content_->layout()->takeAt(content_->layout()->count() - 1);
  }
  if (lower_) lower_->retranslate();
  render();
}

std::shared_ptr<PropertyBloc> PropertyDetailsPage::bloc() const {
  return deps_.propertyBloc ? deps_.propertyBloc() : nullptr;
}

bool PropertyDetailsPage::isShown() const { return !closing_; }

bool PropertyDetailsPage::listenerTakes(const PropertyState& state, const DetailsForm& form,
                                        const std::string& sourceTag) {
  if (stateCarries(state, sourceTag) || stateCarries(state, sourceTag + kOwnersSuffix)) return true;
  const auto* loaded = std::get_if<PropertiesLoaded>(&state);
  if (!loaded) return false;
  if (!form.isEditMode) return true;
  for (const auto& p : loaded->properties)
    if (form.propertyId && p.propertyId == form.propertyId) return true;
  return false;
}

bool PropertyDetailsPage::builderTakes(const PropertyState& state, const std::string& sourceTag) {
  if (std::holds_alternative<PropertiesLoaded>(state)) return true;
  const bool own = sourceOf(state) == std::optional<std::string>(sourceTag);
  return own && (std::holds_alternative<PropertyLoading>(state) ||
                 std::holds_alternative<PropertyOperationSuccess>(state) ||
                 std::holds_alternative<PropertyFailure>(state));
}

void PropertyDetailsPage::onState(const PropertyState& state) {
  if (builderTakes(state, sourceTag_)) builderState_ = state;
  if (listenerTakes(state, form_, sourceTag_)) listen(state);
  render();
}

void PropertyDetailsPage::afterFirstFrame() {
  if (form_.isEditMode) refresh();
  if (auto b = bloc()) b->add(FetchProperties{std::nullopt, std::string(kParentOptionsSource), false});
  prefillNames();
}

void PropertyDetailsPage::refresh() {
  if (!isShown()) return;
  form_.isLoading = true;
  if (auto b = bloc()) b->add(FetchProperties{std::nullopt, sourceTag_, false});
  render();
}

// A pull's reload ends with the answer to the page's own request.
QCoro::Task<> PropertyDetailsPage::refreshAndWait() {
  if (!form_.isEditMode || !isShown()) co_return;
  QPointer<ReloadWait> wait = new ReloadWait(this, listenForReload(bloc(), sourceTag_));
  refresh();
  co_await ReloadWait::untilAnswered(wait);
}

void PropertyDetailsPage::prefillNames() {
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
  const auto keptImage = form_.newImage;
  const auto keptRemovals = form_.removedPictureUrls;
  form_.populateFrom(node);
  if (edited_.isEdited(section::kPicture.toStdString())) {
    form_.newImage = keptImage;
    form_.removedPictureUrls = keptRemovals;
  }
  syncing_ = true;
  // The missing-node placeholder shows under its translated name; fields the user changed keep their text.
  edited_.fill(section::kName.toStdString(), *name_, form_.name);
  edited_.fill(section::kAddress.toStdString(), *address_, form_.address);
  edited_.fill(section::kArea.toStdString(), *area_, form_.area);
  edited_.fill("bedrooms", *bedrooms_, form_.bedrooms);
  edited_.fill("bathrooms", *bathrooms_, form_.bathrooms);
  syncing_ = false;
  fromInputs();
  if (edited_.takeNewerData()) showNewerDataKept(this);
}

void PropertyDetailsPage::listen(const PropertyState& state) {
  const bool ownLoading = std::holds_alternative<PropertyLoading>(state) && stateCarries(state, sourceTag_);
  if (!ownLoading) {
    form_.isSaving = false;
    form_.isLoading = false;
  }
  const bool ownerAnswer = stateCarries(state, ownersTag_);
  if (const auto* success = std::get_if<PropertyOperationSuccess>(&state); success && stateCarries(state, sourceTag_)) {
    if (success->operation == OperationType::create && success->createdProperty) {
      afterCreate(*success->createdProperty);
    } else if (success->operation == OperationType::update && success->updatedProperty) {
      showToast(this, operationSnackText(OperationType::update), {});
      edited_.clear();
      populate(*success->updatedProperty);
    }
    return;
  }
  if (const auto* success = std::get_if<PropertyOperationSuccess>(&state); success && ownerAnswer) {
    // Only the owners change: what the user typed stays.
    if (success->updatedProperty && form_.currentProperty &&
        success->updatedProperty->propertyId == form_.currentProperty->propertyId) {
      form_.owners = success->updatedProperty->owners.value_or(std::vector<PropertyOwner>{});
      form_.currentProperty->owners = success->updatedProperty->owners;
    }
    return;
  }
  if (const auto* failure = std::get_if<PropertyFailure>(&state);
      failure && (stateCarries(state, sourceTag_) || ownerAnswer)) {
    showErrorMessage(this, QString::fromStdString(failure->message));
    return;
  }
  if (const auto* loaded = std::get_if<PropertiesLoaded>(&state)) {
    loaded_ = std::make_unique<LoadedProperties>(loaded->properties);
    if (form_.isEditMode && form_.propertyId) {
      const PropertyModel* found = loaded_->index().find(*form_.propertyId);
      if (found) {
        form_.notFound = false;
        form_.currentProperty = *found;
        populate(*found);
      } else if (!form_.currentProperty) {
        PropertyModel placeholder;
        placeholder.propertyId = form_.propertyId;
        // Shown only, never saved: its name is the translated text.
        placeholder.propertyName = translate("propertyNotFound").toStdString();
        placeholder.propertyType = std::string(enumName(form_.propertyType.value_or(PropertyType::site)));
        form_.notFound = true;
        populate(placeholder);
      }
    }
    prefillNames();
  }
}

void PropertyDetailsPage::afterCreate(PropertyModel created) {
  showToast(this, operationSnackText(OperationType::create), {});
  form_.propertyId = created.propertyId;
  if (created.propertyType)
    if (auto t = propertyTypeOfText(*created.propertyType)) form_.propertyType = t;
  form_.isEditMode = true;
  form_.currentProperty = created;
  form_.newImage.reset();
  form_.removedPictureUrls.clear();
  edited_.clear();
  populate(created);
  form_.typeLocked = false;
  render();
  QPointer<PropertyDetailsPage> self(this);
  auto next = [self] {
    if (!self || !self->isShown() || !self->in_.onRequestTab || !self->form_.propertyId || !self->form_.propertyType)
      return;
    self->in_.onRequestTab(1, TabRequest{.propertyId = *self->form_.propertyId, .propertyType = *self->form_.propertyType});
  };
  if (deps_.showInterstitial) deps_.showInterstitial(this, next);
  else next();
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



void PropertyDetailsPage::render() {
  renderBody();
  renderCard();
  renderLowerTabs();
}

void PropertyDetailsPage::renderBody() {
  const bool edit = form_.isEditMode;
  const bool haveNode = form_.currentProperty.has_value();
  progress_->setVisible(edit && form_.isLoading && !form_.isSaving);
  // Later, not now: a pull on the message rebuilds the body from within the message's own input event.
  if (stateView_) {
    column_->removeWidget(stateView_);
    stateView_->setObjectName(QString());
    stateView_->hide();
    stateView_->deleteLater();
  }
  stateView_ = nullptr;
  if (edit && !haveNode) {
    scroll_->hide();
    if (std::holds_alternative<PropertyLoading>(builderState_) && sourceOf(builderState_) == sourceTag_) {
      stateView_ = new LoadingAnimation(kPageLoadingHeight, this);
    } else {
      const auto* failure = std::get_if<PropertyFailure>(&builderState_);
      const QString text = failure && sourceOf(builderState_) == sourceTag_
                               ? QString::fromStdString(failure->message)
                               : uiText("propertyDetailsUnavailableOrPullToRefresh");
      auto* message = new TextView(text, appFont(14), [] { return material::grey(); }, this);
      message->setAlignment(Qt::AlignCenter);
      message->setWordWrap(true);
      stateView_ = message;
      pull_->watch(message);
    }
    stateView_->setObjectName("detailsStateView");
    column_->addWidget(stateView_, 1);
    return;
  }
  scroll_->show();
  if (!card_) {
    card_ = buildCardWidget();
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    layout->insertWidget(0, card_);
    if (layout->count() == 1 || !layout->itemAt(layout->count() - 1)->spacerItem()) layout->addStretch(1);
  }
}







void PropertyDetailsPage::renderLowerTabs() {
  if (!form_.hasLowerTabs()) {
    if (lower_) {
      lower_->hide();
      lower_->deleteLater();
      lower_ = nullptr;
    }
    return;
  }
  const bool addEnabled = !form_.isSaving && form_.currentProperty.has_value();
  if (lower_ && lower_->property("propertyId").toString() == QString::fromStdString(*form_.currentProperty->propertyId)) {
    lower_->setOwners(form_.owners, addEnabled);
    return;
  }
  delete lower_;
  lower_ = new DetailsLowerTabs({.propertyId = *form_.currentProperty->propertyId,
                                 .userId = form_.currentProperty->userId.value_or(""),
                                 .isRoot = form_.isRootNode(),
                                 .selected = form_.selectedSectionTab,
                                 .onSelected = [this](int i) { form_.selectedSectionTab = i; },
                                 .makeLogBloc = deps_.makeLogBloc,
                                 .env = deps_.env,
                                 .owners = form_.owners,
                                 .addOwnerEnabled = addEnabled,
                                 .ownerActions = {.add = [this] { addOwnerFlow(); },
                                                  .edit = [this](const PropertyOwner& o) { editOwner(o); },
                                                  .remove = [this](const PropertyOwner& o) { deleteOwner(o); }}});
  lower_->setProperty("propertyId", QString::fromStdString(*form_.currentProperty->propertyId));
  auto* layout = static_cast<QVBoxLayout*>(content_->layout());
  layout->insertWidget(1, lower_);
}

void PropertyDetailsPage::setSectionExpanded(const QString& key, bool open) {
  if (!isShown()) return;
  form_.setSectionExpanded(key, open);
  renderCard();
}

void PropertyDetailsPage::toggleAllExpanded() {
  const bool open = form_.toggleAllExpanded(expansion_->value());
  syncing_ = true;
  expansion_->set(open);
  syncing_ = false;
  renderCard();
}

void PropertyDetailsPage::toggleShowMore() {
  const bool open = form_.toggleShowMore(expansion_->value());
  syncing_ = true;
  expansion_->set(open);
  syncing_ = false;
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
  QFile file(*path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  // Only a picture becomes newImage; any other file changes nothing.
  if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
    appLog("Property picture rejected: the chosen file is not an image", LogLevel::info);
    showErrorMessage(this, translate("notAnImageFile"));
    return;
  }
  form_.pickPicture(bytes.toStdString());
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
    renderCard();
    if (invalid.nameError)
      if (auto* field = section(section::kName))
        if (auto* edit = qobject_cast<CraftedTextField*>(field->editorView())) edit->validate();
    if (invalid.typeError && typeError_) typeError_->show();
    return;
  }
  renderCard();
  auto b = bloc();
  if (!b) return;
  auto request = form_.request(sourceTag_);
  if (auto* create = std::get_if<CreateProperty>(&request)) b->add(std::move(*create));
  else b->add(std::get<UpdateProperty>(std::move(request)));
}

void PropertyDetailsPage::navigateToNode(const PropertyModel& node) {
  if (!node.propertyId) return;
  if (!isShown()) return;
  if (deps_.filters) deps_.filters->resetCatalogueFilters();
  if (deps_.breadcrumbs) deps_.breadcrumbs->setBreadcrumbTrail(trailTo(*node.propertyId, *loaded_, uiText("navHome")));
  NavigationService::instance().goToTab(1);
  Navigator* nav = deps_.navigator ? deps_.navigator : appNavigator();
  if (nav && nav->canPop()) nav->pop();
}

void PropertyDetailsPage::addOwnerFlow() {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  QPointer<PropertyDetailsPage> self(this);
  auto flow = [](QPointer<PropertyDetailsPage> page) -> QCoro::Task<> {
    // Named locals: g++ 12 destroys temporaries inside a co_await expression twice.
    std::function<std::string()> makeId = [page] { return page ? page->deps_.env.makeId() : newUuid(); };
    std::optional<PropertyOwner> none;
    auto owner = co_await showOwnerForm(page, none, makeId);
    if (!owner || !page || !page->form_.currentProperty) co_return;
    if (auto b = page->bloc())
      b->add(AddPropertyOwner{*page->form_.currentProperty->propertyId, *owner, page->ownersTag_});
  };
  (void)flow(self);
}

void PropertyDetailsPage::editOwner(const PropertyOwner& owner) {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  QPointer<PropertyDetailsPage> self(this);
  auto flow = [](QPointer<PropertyDetailsPage> page, PropertyOwner edited) -> QCoro::Task<> {
    std::function<std::string()> makeId = [] { return newUuid(); };
    std::optional<PropertyOwner> current = edited;
    auto changed = co_await showOwnerForm(page, current, makeId);
    if (!changed || !page || !page->form_.currentProperty) co_return;
    if (auto b = page->bloc())
      b->add(UpdatePropertyOwner{*page->form_.currentProperty->propertyId, *changed, page->ownersTag_});
  };
  (void)flow(self, owner);
}

void PropertyDetailsPage::deleteOwner(const PropertyOwner& owner) {
  if (!form_.currentProperty || !form_.currentProperty->propertyId) return;
  if (auto b = bloc()) b->add(RemovePropertyOwner{*form_.currentProperty->propertyId, owner.id, ownersTag_});
}

}  // namespace tenvora
