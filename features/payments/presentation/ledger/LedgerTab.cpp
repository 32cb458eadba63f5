/*
 * Follows the ledger of one unit and switches between a loading, empty, error and content view.
 * The constructor requests the data, subscribes to the ledger, property and log blocs, and then
 * applies the ledger state already present. Ledger states go through onLedgerState, which keeps
 * the last loaded ledger so that a refresh or a change of names or logs can redraw it. Every
 * redraw goes through showContent, which creates the history page once and afterwards only gives
 * it new inputs. Property names are resolved on demand and cached until the property list changes.
 */
#include "features/payments/presentation/ledger/LedgerTab.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "core/l10n/Translate.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"

namespace tenvora {
namespace {
constexpr int kLoadingSize = 140;
// Searched for inside the error text, so it must match the bloc's wording; a different text leads
// to the error view instead of the empty one.
constexpr const char* kNoLedgerMessage = "Failed to load ledger data";

// A state that names no unit matches none.
bool ofUnit(const std::optional<std::string>& stateId, const std::string& unit) { return stateId && *stateId == unit; }

// A single entry in any of the three lists is enough to count as content.
bool emptyLedger(const LedgerLoaded& loaded) {
  return !loaded.data ||
         (loaded.contracts().empty() && loaded.agreements().empty() && loaded.payments().empty());
}
}  // namespace

LedgerTab::LedgerTab(Inputs inputs, LedgerPageServices services, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), s_(std::move(services)) {
  stack_ = new QStackedLayout(this);
  auto* loadingBox = new QWidget(this);
  auto* loadingLayout = new QVBoxLayout(loadingBox);
  loading_ = new LoadingAnimation(kLoadingSize, loadingBox);
  loadingLayout->addWidget(loading_, 0, Qt::AlignCenter);
  // Must stay the first page added, because showView selects the loading view by index 0.
  stack_->addWidget(loadingBox);
  empty_ = new LedgerEmptyView(this);
  stack_->addWidget(empty_);

  bool listed = false;
  if (s_.propertyBloc) {
    s_.propertyBloc->add(FetchProperties{});
    // Takes over a list the bloc already holds, so names can be resolved without waiting for an
    // answer.
    if (const auto* loaded = std::get_if<PropertiesLoaded>(&s_.propertyBloc->state())) {
      properties_ = loaded->properties;
      listed = std::any_of(properties_.begin(), properties_.end(),
                           [&](const PropertyModel& p) { return p.propertyId == in_.propertyId; });
    }
    // A unit missing from that list leads to a second request, with the unit itself as the parent.
    if (!listed && !in_.propertyId.empty()) s_.propertyBloc->add(FetchProperties{.parentId = in_.propertyId});
  }
  // Without a unit there is nothing to ask for, and onLedgerState then settles on the empty view.
  if (!in_.propertyId.empty()) {
    s_.ledgerBloc->add(FetchLedgerEvent{in_.propertyId});
    if (s_.propertyLogBloc) s_.propertyLogBloc->add(LoadPropertyLogs{in_.propertyId, LogType::expense});
  }

  // The listeners hold a guarded pointer, so a state delivered after the tab is gone is ignored.
  QPointer<LedgerTab> self(this);
  ledgerSubscription_ = s_.ledgerBloc->listen([self](const LedgerState& state) {
    if (self) self->onLedgerState(state);
  });
  if (s_.propertyBloc) {
    propertySubscription_ = s_.propertyBloc->listen([self](const PropertyState&) {
      if (self) self->onPropertyState();
    });
  }
  if (s_.propertyLogBloc) {
    logSubscription_ = s_.propertyLogBloc->listen([self](const PropertyLogState&) {
      if (self) self->onLogState();
    });
  }
  // Applies the current state by hand, so the tab picks its first view without waiting for the
  // next change.
  onLedgerState(s_.ledgerBloc->state());
}

LedgerTab::~LedgerTab() = default;

void LedgerTab::onPropertyState() {
  // Only a changed list renames sections: any other answer (a remote refresh arriving whenever the network
  // lets it) would rebuild every section under the user's scroll and expansion for nothing.
  const auto* loaded = std::get_if<PropertiesLoaded>(&s_.propertyBloc->state());
  // The comparison is with the copy held by the tab, which is replaced only when the list differs.
  if (!loaded || loaded->properties == properties_) return;
  properties_ = loaded->properties;
  // Cleared before the redraw, since the page asks for names again and would otherwise get the old
  // ones.
  nameCache_.clear();
  // The progress bar's visibility is passed on, so a redraw for names does not end a refresh that
  // is still being shown.
  if (view_ == View::content && lastLoaded_) showContent(*lastLoaded_, page_ && page_->progressBar()->isVisible());
}

void LedgerTab::onLogState() {
  // Only a new list is handed on; loading, errors and repeats leave the page as it is.
  if (!std::holds_alternative<PropertyLogLoaded>(s_.propertyLogBloc->state())) return;
  // Compared with the logs the page already has. When another view is showing, nothing is lost,
  // because showContent reads the current logs each time.
  if (view_ != View::content || !lastLoaded_ || !page_ || loadedLogs() == page_->logs()) return;
  showContent(*lastLoaded_, page_->progressBar()->isVisible());
}

std::vector<PropertyLogEntity> LedgerTab::loadedLogs() const {
  if (!s_.propertyLogBloc) return {};
  const auto* loaded = std::get_if<PropertyLogLoaded>(&s_.propertyLogBloc->state());
  return loaded ? loaded->logs : std::vector<PropertyLogEntity>{};
}

// Looks in the cache, then in the tab's list, then in the bloc's current list. Only a name that
// was found is cached, so the "loading" answer is never kept and a later call tries again.
QString LedgerTab::propertyNameFor(const std::string& propertyId) {
  if (propertyId.empty()) return translate("unknownProperty");
  if (const auto it = nameCache_.find(propertyId); it != nameCache_.end()) return it->second;
  for (const PropertyModel& p : properties_) {
    if (p.propertyId == propertyId) return nameCache_[propertyId] = QString::fromStdString(p.propertyName);
  }
  if (s_.propertyBloc) {
    // The bloc may already hold a newer list than the tab's copy, which is replaced only when the
    // listener runs.
    if (const auto* loaded = std::get_if<PropertiesLoaded>(&s_.propertyBloc->state())) {
      for (const PropertyModel& p : loaded->properties) {
        if (p.propertyId == propertyId) return nameCache_[propertyId] = QString::fromStdString(p.propertyName);
      }
    }
    // The answer comes back through onPropertyState, which redraws the page if the list has
    // changed.
    s_.propertyBloc->add(FetchProperties{});
  }
  return translate("loading");
}

void LedgerTab::onLedgerState(const LedgerState& state) {
  // Loading and loaded states count only for this tab's unit. Those of another unit fall through
  // to the end, where the last ledger is shown again.
  if (const auto* loading = std::get_if<LedgerLoading>(&state); loading && ofUnit(loading->propertyId, in_.propertyId)) {
    // A refresh keeps the old content on screen with its progress bar; the loading view is for a
    // unit that has not been loaded yet.
    if (lastLoaded_) {
      showContent(*lastLoaded_, true);
    } else {
      showView(View::loading);
    }
    return;
  }
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state); loaded && ofUnit(loaded->propertyId, in_.propertyId)) {
    // Kept as a copy, because later redraws need the ledger after the bloc has moved on to another
    // state.
    lastLoaded_ = *loaded;
    showContent(*lastLoaded_, false);
    return;
  }
  if (const auto* error = std::get_if<LedgerError>(&state)) {
    if (error->message.find(kNoLedgerMessage) != std::string::npos) {
      showView(View::empty);
      return;
    }
    // The old view is deleted later rather than at once, since the new error may arrive while that
    // view's own retry handler is still running.
    if (error_) {
      stack_->removeWidget(error_);
      error_->deleteLater();
    }
    QPointer<LedgerTab> self(this);
    error_ = new LedgerErrorView(QString::fromStdString(error->message), [self] {
      if (self) self->s_.ledgerBloc->add(FetchLedgerEvent{self->in_.propertyId});
    }, this);
    // The view has to be in the stack before showView can select it.
    stack_->addWidget(error_);
    showView(View::error);
    return;
  }
  if (lastLoaded_) {
    showContent(*lastLoaded_, false);
  } else {
    // With no unit nothing was requested, so a loading view would never end.
    showView(in_.propertyId.empty() ? View::empty : View::loading);
  }
}

// Records the view as well as showing it, because the property and log handlers redraw only while
// content is on screen. The error view or the page must exist before it is selected.
void LedgerTab::showView(View view) {
  view_ = view;
  switch (view) {
    case View::loading: stack_->setCurrentIndex(0); break;
    case View::empty: stack_->setCurrentWidget(empty_); break;
    case View::error: stack_->setCurrentWidget(error_); break;
    case View::content: stack_->setCurrentWidget(page_); break;
  }
}

void LedgerTab::showContent(const LedgerLoaded& loaded, bool refreshing) {
  // An empty ledger hides the page without destroying it, so later content reuses the same one.
  if (emptyLedger(loaded)) {
    showView(View::empty);
    return;
  }
  bool startInHistory = false;
  // The starting contract decides the opening tab only once. If the first ledger lacks it, the
  // flag stays unset and the next load looks again; after a match, later refreshes no longer move
  // the user.
  if (!focusApplied_ && in_.initialContractIdToExpand) {
    for (const ContractModel& c : loaded.contracts()) {
      if (c.contractId == in_.initialContractIdToExpand) {
        focusApplied_ = true;
        // An ended contract is listed in the history, so the page has to start there to show it.
        startInHistory = c.contractEndedOn.has_value();
        break;
      }
    }
  }
  QPointer<LedgerTab> self(this);
  ContractHistoryPage::Inputs inputs{in_.propertyId,
                                     in_.propertyType,
                                     loaded.data,
                                     properties_,
                                     refreshing,
                                     [self](const std::string& id) { return self ? self->propertyNameFor(id) : QString(); },
                                     in_.initialContractIdToExpand,
                                     startInHistory,
                                     loadedLogs()};
  // The page is created with the first content and then updated in place, so the state it keeps
  // for itself survives each refresh.
  if (!page_) {
    page_ = new ContractHistoryPage(std::move(inputs), s_, this);
    stack_->addWidget(page_);
  } else {
    page_->setInputs(std::move(inputs));
  }
  showView(View::content);
}

}  // namespace tenvora
