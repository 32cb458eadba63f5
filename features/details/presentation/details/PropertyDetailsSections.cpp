/*
 * Brings the widgets in line with form_ and builderState_. render() goes through body, card and
 * lower tabs in that order, because the body creates the card at place 0 of the content column and
 * the tabs are inserted at place 1. It can be repeated freely: card and tabs are kept while they
 * still fit, whereas the state view is made anew on each pass that needs one. The expansion
 * methods change the form first and then redraw the card alone.
 */
#include "features/details/presentation/details/PropertyDetailsPage.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/details/presentation/details/DetailsLowerTabs.h"

namespace tenvora {

namespace {

constexpr int kPageLoadingHeight = 140;

}  // namespace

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
    // The old view lives until the event loop deletes it; without its name, a search for
    // detailsStateView finds only the new one.
    stateView_->setObjectName(QString());
    stateView_->hide();
    stateView_->deleteLater();
  }
  stateView_ = nullptr;
  // An edit page without its unit shows a spinner or a message in place of the scroll area, and
  // returns before any card is built.
  if (edit && !haveNode) {
    scroll_->hide();
    if (std::holds_alternative<PropertyLoading>(builderState_) && sourceOf(builderState_) == sourceTag_) {
      stateView_ = new LoadingAnimation(kPageLoadingHeight, this);
    } else {
      // A failure of the page's own request shows its text; other states, such as the initial one
      // or a list without the unit, show the general text.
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
    // Keeps exactly one stretch at the end, which takes up the spare height. The first card finds
    // itself alone in the column and adds it; later passes see the spacer and add none.
    if (layout->count() == 1 || !layout->itemAt(layout->count() - 1)->spacerItem()) layout->addStretch(1);
  }
}

void PropertyDetailsPage::renderLowerTabs() {
  // A true answer must imply a current property with an id, as both are dereferenced below.
  if (!form_.hasLowerTabs()) {
    if (lower_) {
      lower_->hide();
      lower_->deleteLater();
      lower_ = nullptr;
    }
    return;
  }
  const bool addEnabled = !form_.isSaving && form_.currentProperty.has_value();
  // For the same unit the widget is kept and only gets the owners and the add flag; its other
  // inputs are fixed when it is built. Another id means a new widget, which opens on the tab
  // remembered in form_.selectedSectionTab.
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

void PropertyDetailsPage::toggleAllExpanded() { showExpansion(form_.toggleAllExpanded(expansion_->value())); }

void PropertyDetailsPage::toggleShowMore() { showExpansion(form_.toggleShowMore(expansion_->value())); }

// The shared expansion follows the form without echoing back into it.
void PropertyDetailsPage::showExpansion(bool open) {
  syncing_ = true;
  expansion_->set(open);
  syncing_ = false;
  // Needed here because the notifier's handler returns early while syncing_ is set and so does not
  // redraw the card.
  renderCard();
}

}  // namespace tenvora
