/*
 * Builds the page once, subscribes it to the bloc and redraws it after each state. onState() puts
 * a state through two filters: builderTakes() picks what is kept in builderState_ for the body,
 * listenerTakes() what may change form_ through listen(). The first requests go out from the event
 * loop, after the constructor has returned. Answers are told apart by sourceTag_ for the page's
 * own requests and ownersTag_ for owner changes.
 */
#include "features/details/presentation/details/PropertyDetailsPage.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/foundation/EnumNames.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/Translate.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/navigation/Navigator.h"
#include "core/ui/text/UiText.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"
#include "features/details/presentation/details/PropertyDetailsParts.h"
#include "features/details/presentation/details/PropertySummaryView.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyReloadAnswer.h"
#include "features/property/presentation/catalogue/CatalogueStateListener.h"

namespace tenvora {

namespace {

constexpr const char* kOwnersSuffix = "_owners";

}  // namespace

// The inputs are moved into in_ and form_ is then started from it, so in_ must stay declared
// before form_ in the class: members are initialised in declaration order.
PropertyDetailsPage::PropertyDetailsPage(Inputs inputs, DetailsDeps deps, QWidget* parent)
    : QWidget(parent),
      in_(std::move(inputs)),
      deps_(std::move(deps)),
      form_(DetailsForm::start(in_.propertyId, in_.propertyType, in_.parentId)),
      loaded_(std::make_unique<LoadedProperties>()),
      builderState_(PropertyInitial{}) {
  // A new id for each page keeps the answers of two open pages apart, even when both show the same
  // unit.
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
    // showExpansion() raises syncing_ while it moves the notifier; without this check its own
    // change would be written back as a toggle of the details section.
    if (syncing_) return;
    setSectionExpanded(section::kDetails, open);
  });

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  progress_ = new QProgressBar(this);
  // An empty range makes Qt show a busy bar without a percentage.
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
    // The pointer is cleared only when the base-class destructor runs, so the callback also checks
    // closing_, which the page's own destructor sets first.
    QPointer<PropertyDetailsPage> self(this);
    states_ = b->listen([self](const PropertyState& state) {
      if (self && !self->closing_) self->onState(state);
    });
  }
  language_ = onUiTextsChanged([this] { retranslate(); });
  render();
  QPointer<PropertyDetailsPage> self(this);
  // A zero timer fires once control is back in the event loop, so no request is sent from a
  // half-built page.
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
    // Deleting the card takes its child widgets with it, so the pointers into it are cleared
    // before render() builds a new one. The text controllers belong to the page and survive.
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

// A state with either of the page's tags passes. Of the others only a loaded list counts: a new
// unit's form takes any list, an edit form only one that holds its unit. With unit C open, a list
// of A and B fetched elsewhere is ignored, but the same list under the page's own tag gets through
// and can lead to the not-found case.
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

// Any loaded list is kept, but loading, success and failure only under the exact sourceTag_. Owner
// answers have the longer tag, so a failed owner change does not become the body's message.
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
  // This source is neither of the page's tags, so the answer reaches listen() only under the rule
  // for lists from elsewhere.
  if (auto b = bloc()) b->add(FetchProperties{std::nullopt, std::string(kParentOptionsSource), false});
  prefillNames();
}

void PropertyDetailsPage::refresh() {
  if (!isShown()) return;
  // Raised before the request so that render() can show the bar at once; listen() lowers it again.
  form_.isLoading = true;
  if (auto b = bloc()) b->add(FetchProperties{std::nullopt, sourceTag_, false});
  render();
}

// A pull's reload ends with the answer to the page's own request.
QCoro::Task<> PropertyDetailsPage::refreshAndWait() {
  if (!form_.isEditMode || !isShown()) co_return;
  // The wait is set up before refresh() sends the request, so that an answer arriving at once is
  // not missed.
  QPointer<ReloadWait> wait = new ReloadWait(this, listenForReload(bloc(), sourceTag_));
  refresh();
  co_await ReloadWait::untilAnswered(wait);
}

void PropertyDetailsPage::listen(const PropertyState& state) {
  // Only the page's own loading state leaves the busy flags as they are; another state that gets
  // this far lowers both before its branch runs.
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
      // The typed values are the stored ones now, so the edit marks are dropped before the form is
      // filled again.
      edited_.clear();
      form_.currentProperty = *success->updatedProperty;  // what is stored now
      populate(*success->updatedProperty);
    }
    return;
  }
  if (const auto* success = std::get_if<PropertyOperationSuccess>(&state); success && ownerAnswer) {
    // Only the owners change: what the user typed stays.
    if (success->updatedProperty && form_.currentProperty &&
        success->updatedProperty->propertyId == form_.currentProperty->propertyId) {
      // A missing owner list becomes an empty one in the form, while the property keeps the
      // optional as it came.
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
    // The new list is stored first because the lookup below reads it. The form takes a copy of the
    // unit found, which outlives the next replacement of the list.
    loaded_ = std::make_unique<LoadedProperties>(loaded->properties);
    if (form_.isEditMode && form_.propertyId) {
      const PropertyModel* found = loaded_->index().find(*form_.propertyId);
      if (found) {
        form_.notFound = false;
        form_.currentProperty = *found;
        populate(*found);
      } else if (!form_.currentProperty) {
        // Reached only if no version of the unit is held; otherwise a list without it changes
        // nothing. currentProperty stays empty here, so renderBody() goes on showing the message
        // instead of the card.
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

// Turns the create form into an edit form in place. The id, mode and current property are set
// before populate() and render(), since the latter chooses body and tabs from them. A type text
// that cannot be parsed leaves the chosen type as it was.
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
  // This may run long after the method has returned, when the interstitial ends, so the page and
  // what the request needs are checked at that point. Without an interstitial it runs at once.
  auto next = [self] {
    if (!self || !self->isShown() || !self->in_.onRequestTab || !self->form_.propertyId || !self->form_.propertyType)
      return;
    self->in_.onRequestTab(1, TabRequest{.propertyId = *self->form_.propertyId, .propertyType = *self->form_.propertyType});
  };
  if (deps_.showInterstitial) deps_.showInterstitial(this, next);
  else next();
}

void PropertyDetailsPage::navigateToNode(const PropertyModel& node) {
  if (!node.propertyId) return;
  if (!isShown()) return;
  if (deps_.filters) deps_.filters->resetCatalogueFilters();
  // The trail is computed from loaded_, so it is set before the pop at the end, which may close
  // this page.
  if (deps_.breadcrumbs) deps_.breadcrumbs->setBreadcrumbTrail(trailTo(*node.propertyId, *loaded_, uiText("navHome")));
  NavigationService::instance().goToTab(1);
  Navigator* nav = deps_.navigator ? deps_.navigator : appNavigator();
  if (nav && nav->canPop()) nav->pop();
}

}  // namespace tenvora
