/*
 * Keeps a unit's tenant form in step with the ledger and lease blocs. A loaded ledger goes through
 * findUnitTenant, which puts the unit's tenant and contract into s_ and reloads the form; lease
 * states replace the list of free tenants or, after a tenant was written, clear the edits and
 * request fresh data. Both paths end in rebuild, which discards the widgets and makes new ones, so
 * whatever must outlive a state change belongs in members and not in the views.
 */
#include "features/lease/presentation/tenant/TenantTab.h"

#include <QGraphicsOpacityEffect>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"
#include "features/lease/presentation/tenant/TenantTabParts.h"

namespace tenvora {

TenantTab::TenantTab(std::string propertyId, PropertyType propertyType, std::function<void(int)> onTabRequest,
                     TenantTabDeps deps, QWidget* parent)
    : QWidget(parent),
      propertyId_(std::move(propertyId)),
      propertyType_(propertyType),
      onTabRequest_(std::move(onTabRequest)),
      deps_(std::move(deps)) {
  // A caller can pass null for either pointer, which also overrides the clock's default.
  // findUnitTenant uses the clock without a null test.
  if (!deps_.picker) deps_.picker = std::make_shared<FileDialogImagePicker>();
  if (!deps_.clock) deps_.clock = systemClock();
  for (const auto& key : {kFirstName, kLastName, kPhone, kBusinessName, kPicture, kId, kEditSection})
    s_.fieldOpen[key] = true;
  // Must exist before findUnitTenant below, which raises or lowers it without a null test.
  editSectionFlag_ = new FlagNotifier(false, this);
  edited_.track(kFirstName, firstName_);
  edited_.track(kLastName, lastName_);
  edited_.track(kPhone, phone_);
  edited_.track(kBusinessName, businessName_);

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  // Started: the lookup against the present ledger, the free tenants, then the change notices. The tab view
  // builds its pages one at a time, so no neighbour loads this unit's ledger when the present one is another's.
  findUnitTenant();
  // Fetches only when no usable ledger is present and none is on its way, so opening the tab does
  // not repeat a running request.
  if (!unitLedger() && !propertyId_.empty() && !loadingUnitLedger()) deps_.ledgerBloc->add(FetchLedgerEvent{propertyId_});
  deps_.leaseBloc->add(GetAvailableTenantsEvent{});
  QPointer<TenantTab> self(this);
  ledgerSubscription_ = deps_.ledgerBloc->listen([self](const LedgerState& st) {
    if (self) self->onLedgerState(st);
  });
  leaseSubscription_ = deps_.leaseBloc->listen([self](const LeaseState& st) {
    if (self) self->onLeaseState(st);
  });
  dataSubscription_ = deps_.notifier->stream([self](const DataType& type) {
    if (self) self->onDataChanged(type);
  });
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->rebuild();
  });
  rebuild();
}

// afterSuccess keeps a weak_ptr to alive_, which expires with this member, so after a wait it can
// tell that the tab is gone.
TenantTab::~TenantTab() { *alive_ = false; }

const LedgerLoaded* TenantTab::unitLedger() const {
  const auto* loaded = std::get_if<LedgerLoaded>(&deps_.ledgerBloc->state());
  if (!loaded || !loaded->data) return nullptr;
  // Another unit's ledger lacks this unit's tenant: it would read as "no tenant".
  if (!propertyId_.empty() && loaded->propertyId && *loaded->propertyId != propertyId_) return nullptr;
  // For a tab of unit A, a ledger marked A or one without a unit id gets here, while one marked B
  // gives null. A tab with an empty id accepts any ledger that has data.
  return loaded;
}

bool TenantTab::loadingUnitLedger() const {
  const auto* loading = std::get_if<LedgerLoading>(&deps_.ledgerBloc->state());
  return loading && (!loading->propertyId || *loading->propertyId == propertyId_);
}

void TenantTab::findUnitTenant() {
  const LedgerLoaded* loaded = unitLedger();
  // s_ stays untouched here, so isLoading remains true until the first usable ledger.
  if (!loaded) return;
  std::optional<TenantModel> tenant;
  for (const TenantModel& t : loaded->tenants()) {
    if (t.propertyId && *t.propertyId == propertyId_) {
      tenant = t;
      break;
    }
  }
  // The contract is chosen in three steps: the tenant's first contract that has not ended, then
  // the unit's first contract of any kind, then a blank one starting now. Without a tenant it
  // stays empty.
  std::optional<ContractModel> contract;
  if (tenant) {
    for (const ContractModel& c : loaded->contracts()) {
      if (c.tenantId && c.tenantId == tenant->tenantId && !c.contractEndedOn) {
        contract = c;
        break;
      }
    }
    if (!contract) {
      for (const ContractModel& c : loaded->contracts()) {
        if (c.propertyId && *c.propertyId == propertyId_) {
          contract = c;
          break;
        }
      }
    }
    if (!contract) {
      ContractModel blank;
      blank.propertyId = propertyId_;
      blank.propertyType = propertyType_;
      blank.contractStartDate = deps_.clock->now();
      contract = blank;
    }
  }
  // A ledger read before the unit had its tenant (loaded at start by the dashboard) counts as still loading.
  const bool firstTenant = tenant && !s_.currentTenant;
  // Edits made for another tenant (or before the first lookup) do not carry over.
  const bool sameTenant = s_.currentTenant ? tenant && tenant->tenantId == s_.currentTenant->tenantId : !tenant;
  // T1 to T1 and none to none keep the edits; T1 to T2, T1 to none and none to T1 drop them. This
  // has to precede the isEdited tests below, or the old tenant's edits would hold back the new
  // data.
  if (s_.isLoading || !sameTenant) edited_.clear();
  s_.currentTenant = tenant;
  if (!edited_.isEdited(kTenantChoiceKey)) s_.selectedTenant = tenant;
  s_.unitContract = contract;
  s_.hasTenant = tenant.has_value();
  if (tenant) {
    // A tenant found by the first lookup, or one that appears later from elsewhere, closes the
    // section. After a create or assign in this tab it stays as it is. linkedHere_ is reset only
    // once a tenant is found, so a ledger still lacking it does not use up the mark.
    if (s_.isLoading || (firstTenant && !linkedHere_)) editSectionFlag_->lower();
    linkedHere_ = false;
  } else {
    editSectionFlag_->raise();
  }
  loadControllers(tenant);
  // Cleared only now because the tests above still need to know whether this is the first lookup.
  s_.isLoading = false;
  // A picked or deleted file is typed input too.
  if (!edited_.isEdited(kPicture)) {
    s_.pickedPictureBytes.reset();
    s_.removedPictureUrl.reset();
  }
  if (!edited_.isEdited(kId)) {
    s_.pickedIdBytes.reset();
    s_.removedIdUrl.reset();
  }
  s_.fieldOpen[kEditSection] = editSectionFlag_->value();
  listCurrentTenantFirst();
  if (edited_.takeNewerData()) showNewerDataKept(this);
}

// Called after a ledger and after a new free list, since either can arrive last. The id test
// prevents duplicates: with T1 linked, [T2, T3] becomes [T1, T2, T3], and a second call changes
// nothing.
void TenantTab::listCurrentTenantFirst() {
  if (!s_.currentTenant) return;
  const bool listed = std::any_of(s_.availableTenants.begin(), s_.availableTenants.end(),
                                  [&](const TenantModel& t) { return t.tenantId == s_.currentTenant->tenantId; });
  if (!listed) s_.availableTenants.insert(s_.availableTenants.begin(), *s_.currentTenant);
}

void TenantTab::onLedgerState(const LedgerState& state) {
  if (std::holds_alternative<LedgerLoaded>(state)) findUnitTenant();
  rebuild();
}

std::optional<LeaseAction> TenantTab::busyAction() const {
  if (const auto* loading = std::get_if<LeaseLoading>(&deps_.leaseBloc->state())) return loading->action;
  return std::nullopt;
}

void TenantTab::onLeaseState(const LeaseState& state) {
  if (const auto* loading = std::get_if<LeaseLoading>(&state)) {
    if (loading->action == LeaseAction::getAvailableTenants) s_.tenantsLoading = true;
  } else if (const auto* loaded = std::get_if<AvailableTenantsLoaded>(&state)) {
    s_.availableTenants = loaded->tenants;
    listCurrentTenantFirst();
    s_.tenantsLoading = false;
  } else if (const auto* success = std::get_if<LeaseSuccess>(&state)) {
    switch (success->action) {
      case LeaseAction::createTenant:
      case LeaseAction::updateTenant:
      case LeaseAction::addTenant:
      case LeaseAction::assignTenant:
      case LeaseAction::unassignTenant:
      case LeaseAction::removeTenant:
        if (success->action == LeaseAction::createTenant || success->action == LeaseAction::assignTenant)
          linkedHere_ = true;
        edited_.clear();  // written: the form follows the stored tenant again
        // The coroutine runs at once up to its first wait, so its message can appear before the
        // rebuild below.
        QCoro::connect(afterSuccess(*success), this, [] {});
        break;
      default: break;
    }
  }
  rebuild();
}

QCoro::Task<> TenantTab::afterSuccess(LeaseSuccess success) {
  std::weak_ptr<bool> alive = alive_;
  if (success.action == LeaseAction::createTenant && success.tenant) {
    showLeaseActionMessage(this, LeaseAction::createTenant);
    if (deps_.showInterstitial) co_await deps_.showInterstitial(this);
    // The tab may have been closed during the wait, so no member may be touched before this test.
    // success is taken by value and lives in the coroutine itself.
    if (alive.expired()) co_return;
    if (s_.addRequested) {
      if (onTabRequest_) onTabRequest_(2);
      s_.addRequested = false;
    }
  } else if (success.action == LeaseAction::updateTenant && success.tenant) {
    showLeaseActionMessage(this, LeaseAction::updateTenant);
  } else if (success.action == LeaseAction::assignTenant || success.action == LeaseAction::unassignTenant ||
             success.action == LeaseAction::removeTenant) {
    showLeaseActionMessage(this, success.action);
  }
  // Reached by all the listed actions, also those without a message such as addTenant. The fetched
  // ledger comes back through onLedgerState and updates the form.
  refreshAfterChange();
}

void TenantTab::refreshAfterChange() {
  deps_.leaseBloc->add(GetAvailableTenantsEvent{});
  deps_.leaseBloc->add(GetLeasesEvent{propertyType_, false});
  deps_.ledgerBloc->add(FetchLedgerEvent{propertyId_});
}

void TenantTab::onDataChanged(DataType type) {
  if (type != DataType::tenant && type != DataType::lease) return;
  deps_.leaseBloc->add(GetAvailableTenantsEvent{});
  if (!unitLedger()) deps_.ledgerBloc->add(FetchLedgerEvent{propertyId_});
  deps_.leaseBloc->add(GetLeasesEvent{propertyType_, false});
}

void TenantTab::rebuild() {
  if (content_) {
    // Deletion is deferred because a rebuild can start from a click on a button inside this
    // content. Hiding it keeps the old view from showing beside the new one until then.
    content_->hide();
    content_->deleteLater();
  }
  card_ = nullptr;
  profile_ = nullptr;
  main_ = remove_ = unlink_ = more_ = expand_ = retry_ = nullptr;
  selector_ = nullptr;
  section_ = nullptr;
  rows_.clear();
  firstNameEditor_ = nullptr;
  pictureEditor_ = idEditor_ = nullptr;

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const LedgerState& ledger = deps_.ledgerBloc->state();
  if (std::holds_alternative<LedgerLoading>(ledger) || s_.isLoading) {
    auto* bar = new QProgressBar(content_);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    column->addWidget(bar);
  }
  // An error replaces the whole form, but s_ and the text controllers keep their values for the
  // next rebuild.
  if (std::holds_alternative<LedgerError>(ledger)) {
    auto* panel = new QWidget(content_);
    auto* pc = new QVBoxLayout(panel);
    pc->setAlignment(Qt::AlignCenter);
    pc->addWidget(new IconView(icons::error(), 48, [] { return theme().error; }, panel), 0, Qt::AlignHCenter);
    auto* text = new TextView(QString(), textFont(TextRole::bodyLarge), [] { return theme().onSurface; }, panel);
    text->setTextKey("errorLoadingData");
    text->setAlignment(Qt::AlignCenter);
    pc->addWidget(text, 0, Qt::AlignHCenter);
    QPointer<TenantTab> self(this);
    retry_ = new CraftedButton({.label = UiString::plain(QStringLiteral("Retry")),
                                .onPressed = [self] {
                                  if (self) self->deps_.ledgerBloc->add(FetchLedgerEvent{self->propertyId_});
                                },
                                .icon = icons::progress()},
                               panel);
    pc->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addWidget(panel, 1);
  } else if (!s_.isLoading) {
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(12, 12, 12, 12);
    card_ = buildCard(inner);
    innerColumn->addWidget(card_);
    innerColumn->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    // Without a unit there is nothing to link a tenant to, so the card is shown faded and takes no
    // input.
    if (propertyId_.empty()) {
      card_->setEnabled(false);
      auto* fade = new QGraphicsOpacityEffect(card_);
      fade->setOpacity(0.5);
      card_->setGraphicsEffect(fade);
    }
  } else {
    column->addStretch(1);
  }
  column_->addWidget(content_);
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  content_->show();
}

}  // namespace tenvora
