#include "features/lease/presentation/tenant/TenantTab.h"

#include <QCoroCore>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/foundation/AppLog.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "features/lease/presentation/tenant/ImageFilePicker.h"
#include "features/lease/presentation/tenant/PhoneDigitsFormatter.h"
#include "features/lease/presentation/tenant/TenantMediaEditor.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"

namespace tenvora {

// The tenant selector's choice, kept over a reload like a typed field.
const std::string kTenantChoiceKey = "Tenant Choice";
namespace {

const std::vector<std::string>& firstGroup() {
  static const std::vector<std::string> keys{TenantTab::kFirstName, TenantTab::kLastName, TenantTab::kPhone};
  return keys;
}
const std::vector<std::string>& secondGroup() {
  static const std::vector<std::string> keys{TenantTab::kBusinessName, TenantTab::kPicture, TenantTab::kId};
  return keys;
}

std::optional<std::string> textOrNone(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t.toStdString();
}

QString textOf(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

bool sameId(const std::optional<TenantModel>& a, const std::optional<TenantModel>& b) {
  const auto idA = a ? a->tenantId : std::nullopt;
  const auto idB = b ? b->tenantId : std::nullopt;
  return idA == idB;
}

}  // namespace

QString dropdownCaption(const TenantModel& tenant) {
  return QString::fromStdString(tenant.tenantFirstName) + ' ' + textOf(tenant.tenantLastName);
}

TenantTab::TenantTab(std::string propertyId, PropertyType propertyType, std::function<void(int)> onTabRequest,
                     TenantTabDeps deps, QWidget* parent)
    : QWidget(parent),
      propertyId_(std::move(propertyId)),
      propertyType_(propertyType),
      onTabRequest_(std::move(onTabRequest)),
      deps_(std::move(deps)) {
  if (!deps_.picker) deps_.picker = std::make_shared<FileDialogImagePicker>();
  if (!deps_.clock) deps_.clock = systemClock();
  for (const auto& key : {kFirstName, kLastName, kPhone, kBusinessName, kPicture, kId, kEditSection})
    s_.fieldOpen[key] = true;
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

TenantTab::~TenantTab() { *alive_ = false; }

bool TenantTab::editSectionOpen() const { return editSectionFlag_->value(); }

void TenantTab::fillControllers(const std::optional<TenantModel>& tenant) {
  firstName_.setText(tenant ? QString::fromStdString(tenant->tenantFirstName) : QString());
  lastName_.setText(tenant ? textOf(tenant->tenantLastName) : QString());
  phone_.setText(tenant ? textOf(tenant->tenantPhone) : QString());
  businessName_.setText(tenant ? textOf(tenant->businessName) : QString());
}

void TenantTab::loadControllers(const std::optional<TenantModel>& tenant) {
  edited_.fill(kFirstName, firstName_, tenant ? QString::fromStdString(tenant->tenantFirstName) : QString());
  edited_.fill(kLastName, lastName_, tenant ? textOf(tenant->tenantLastName) : QString());
  edited_.fill(kPhone, phone_, tenant ? textOf(tenant->tenantPhone) : QString());
  edited_.fill(kBusinessName, businessName_, tenant ? textOf(tenant->businessName) : QString());
}

const LedgerLoaded* TenantTab::unitLedger() const {
  const auto* loaded = std::get_if<LedgerLoaded>(&deps_.ledgerBloc->state());
  if (!loaded || !loaded->data) return nullptr;
  // Another unit's ledger lacks this unit's tenant: it would read as "no tenant".
  if (!propertyId_.empty() && loaded->propertyId && *loaded->propertyId != propertyId_) return nullptr;
  return loaded;
}

bool TenantTab::loadingUnitLedger() const {
  const auto* loading = std::get_if<LedgerLoading>(&deps_.ledgerBloc->state());
  return loading && (!loading->propertyId || *loading->propertyId == propertyId_);
}

void TenantTab::findUnitTenant() {
  const LedgerLoaded* loaded = unitLedger();
  if (!loaded) return;
  std::optional<TenantModel> tenant;
  for (const TenantModel& t : loaded->tenants()) {
    if (t.propertyId && *t.propertyId == propertyId_) {
      tenant = t;
      break;
    }
  }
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
  if (s_.isLoading || !sameTenant) edited_.clear();
  s_.currentTenant = tenant;
  if (!edited_.isEdited(kTenantChoiceKey)) s_.selectedTenant = tenant;
  s_.unitContract = contract;
  s_.hasTenant = tenant.has_value();
  if (tenant) {
    if (s_.isLoading || (firstTenant && !linkedHere_)) editSectionFlag_->lower();
    linkedHere_ = false;
  } else {
    editSectionFlag_->raise();
  }
  loadControllers(tenant);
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

bool TenantTab::validateForm() {
  if (!firstName_.text().trimmed().isEmpty()) return true;
  s_.fieldOpen[kFirstName] = true;
  rebuild();
  if (firstNameEditor_) firstNameEditor_->validate();
  return false;
}

TenantModel TenantTab::formTenant() const {
  TenantModel t;
  // Ends trimmed, inner blanks kept: "Mary Ann" is a two-word first name.
  t.tenantFirstName = firstName_.text().trimmed().toStdString();
  t.tenantLastName = textOrNone(lastName_.text());
  t.businessName = textOrNone(businessName_.text());
  t.tenantPhone = textOrNone(phone_.text());
  return t;
}

void TenantTab::pressMainButton() {
  if (!main_ || !main_->isActive()) return;
  if (!s_.hasTenant) {
    if (!validateForm()) return;
    if (!s_.selectedTenant) {
      TenantModel tenant = formTenant();
      tenant.propertyId = propertyId_;
      deps_.leaseBloc->add(CreateTenantEvent{propertyId_, tenant, s_.pickedPictureBytes, s_.pickedIdBytes});
    } else {
      deps_.leaseBloc->add(ReassignTenantEvent{propertyId_, std::nullopt, s_.selectedTenant->tenantId});
    }
    s_.addRequested = true;
    return;
  }
  if (s_.fieldOpen[kEditSection]) {
    save();
  } else {
    setEditSection(true);
    rebuild();
  }
}

void TenantTab::save() {
  if (!validateForm() || !s_.currentTenant) return;
  if (!sameId(s_.selectedTenant, s_.currentTenant)) {
    deps_.leaseBloc->add(ReassignTenantEvent{propertyId_, s_.currentTenant->tenantId,
                                             s_.selectedTenant ? s_.selectedTenant->tenantId : std::nullopt});
  } else {
    TenantModel tenant = formTenant();
    const TenantModel& current = *s_.currentTenant;
    tenant.tenantId = current.tenantId;
    tenant.userId = current.userId;
    tenant.propertyId = current.propertyId;
    tenant.createdBy = current.createdBy;
    tenant.tenantPictureUrl = current.tenantPictureUrl;
    tenant.tenantIdUrl = current.tenantIdUrl;
    tenant.updatedAt = deps_.clock->now();
    deps_.leaseBloc->add(UpdateTenantEvent{tenant, s_.pickedPictureBytes, s_.pickedIdBytes, propertyType_,
                                           s_.removedPictureUrl.has_value(), s_.removedIdUrl.has_value()});
  }
  deps_.ledgerBloc->add(FetchLedgerEvent{propertyId_});
}

void TenantTab::pressUnlink() {
  if (!s_.currentTenant) return;
  deps_.leaseBloc->add(ReassignTenantEvent{propertyId_, s_.currentTenant->tenantId, std::nullopt});
}

QCoro::Task<> TenantTab::pressRemove() {
  if (!remove_ || !remove_->isActive()) co_return;
  QPointer<TenantTab> self(this);
  auto* dialog = new AppDialog({.title = UiString("removeTenant"),
                                .message = "removeTenantConfirmation",
                                .confirmLabel = "remove",
                                .cancelLabel = "cancel",
                                .accentColor = theme().error,
                                .onConfirm = [] {},
                                .icon = icons::deleteItem()});
  QPointer<AppDialog> guard(dialog);
  dialog->confirmButton()->setOnPressed([guard] {
    if (guard) closeTopRoute(guard, QVariant(true));
  });
  const auto answer = co_await showAppDialog(this, dialog);
  if (!self || !answer || !answer->toBool()) co_return;
  if (!s_.currentTenant || !s_.currentTenant->tenantId) {
    consoleLine("Cannot remove tenant: tenantId is null.");
    co_return;
  }
  deps_.leaseBloc->add(RemoveTenantEvent{*s_.currentTenant->tenantId, propertyId_,
                                         s_.unitContract ? s_.unitContract->contractId : std::nullopt});
}

void TenantTab::setEditSection(bool open) {
  if (open) {
    editSectionFlag_->raise();
  } else {
    editSectionFlag_->lower();
  }
  s_.fieldOpen[kEditSection] = editSectionFlag_->value();
}

void TenantTab::openGroup(const std::vector<std::string>& keys, bool open) {
  for (const auto& k : keys) s_.fieldOpen[k] = open;
}

void TenantTab::pressExpand() {
  s_.allExpanded = !s_.allExpanded;
  if (s_.allExpanded) {
    setEditSection(true);
    openGroup(firstGroup(), true);
    if (s_.showMore) openGroup(secondGroup(), true);
  } else {
    setEditSection(false);
    openGroup(firstGroup(), false);
    openGroup(secondGroup(), false);
    s_.showMore = false;
  }
  s_.fieldOpen[kEditSection] = editSectionFlag_->value();
  rebuild();
}

void TenantTab::pressMore() {
  s_.showMore = !s_.showMore;
  if (s_.showMore) {
    if (!s_.allExpanded) {
      s_.allExpanded = true;
      setEditSection(true);
      openGroup(firstGroup(), true);
    }
    openGroup(secondGroup(), true);
  } else {
    openGroup(secondGroup(), false);
  }
  s_.fieldOpen[kEditSection] = editSectionFlag_->value();
  rebuild();
}

void TenantTab::chooseTenant(const std::optional<TenantModel>& tenant) {
  if (s_.tenantsLoading) return;
  s_.selectedTenant = tenant;
  edited_.markEdited(kTenantChoiceKey);
  if (tenant) {
    fillControllers(tenant);
    s_.pickedPictureBytes.reset();
    s_.pickedIdBytes.reset();
    s_.removedPictureUrl.reset();
    s_.removedIdUrl.reset();
  }
  rebuild();
}

void TenantTab::pick(bool picture) {
  const std::optional<QString> path = deps_.picker->pickImage(this);
  if (!path) return;
  QFile file(*path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
    showToast(this, uiText("imageCouldNotBeRead"), {.isError = true});
    return;
  }
  edited_.markEdited(picture ? kPicture : kId);
  if (picture) {
    s_.pickedPictureBytes = bytes.toStdString();
    s_.removedPictureUrl.reset();
  } else {
    s_.pickedIdBytes = bytes.toStdString();
    s_.removedIdUrl.reset();
  }
  rebuild();
}

void TenantTab::pickPicture() { pick(true); }
void TenantTab::pickIdDocument() { pick(false); }

void TenantTab::cancelPicked(bool picture) {
  (picture ? s_.pickedPictureBytes : s_.pickedIdBytes).reset();
  edited_.markEdited(picture ? kPicture : kId);
  rebuild();
}

void TenantTab::deleteStored(bool picture) {
  if (!s_.currentTenant) return;
  edited_.markEdited(picture ? kPicture : kId);
  if (picture) {
    s_.removedPictureUrl = s_.currentTenant->tenantPictureUrl;
  } else {
    s_.removedIdUrl = s_.currentTenant->tenantIdUrl;
  }
  rebuild();
}

QString TenantTab::selectorHint() const {
  if (s_.availableTenants.empty() && !s_.hasTenant) return uiText("noAvailableTenant");
  if (s_.hasTenant) return QStringLiteral("Press save to Unassign");
  return uiText("selectTenant");
}

TitledValueField* TenantTab::row(const std::string& key) const {
  const auto it = rows_.find(key);
  return it == rows_.end() ? nullptr : it->second;
}

void TenantTab::rebuild() {
  if (content_) {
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
  content_->show();
}

QWidget* TenantTab::buildCard(QWidget* parent) {
  QPointer<TenantTab> self(this);
  const auto run = [self](void (TenantTab::*action)()) {
    return [self, action] {
      if (self) (self.data()->*action)();
    };
  };
  more_ = new CraftedButton({.label = UiString(s_.showMore ? "less" : "more"), .onPressed = run(&TenantTab::pressMore),
                             .transparent = true});
  expand_ = new CraftedButton({.label = UiString(s_.allExpanded ? "collapse" : "expand"),
                               .onPressed = run(&TenantTab::pressExpand),
                               .transparent = true});

  const QString first = firstName_.text();
  const QString last = lastName_.text();
  const QString display = !first.isEmpty() || !last.isEmpty() ? (first + ' ' + last).trimmed() : uiText("noTenant");
  profile_ = new TenantProfileCard({.picture = s_.currentTenant && s_.currentTenant->tenantPictureUrl
                                                   ? std::optional<QString>(textOf(s_.currentTenant->tenantPictureUrl))
                                                   : std::nullopt,
                                    .displayName = display,
                                    .businessName = businessName_.text(),
                                    .phone = phone_.text(),
                                    .hasTenant = s_.hasTenant,
                                    .hasProperty = !propertyId_.empty(),
                                    .editSectionFlag = editSectionFlag_});

  auto* sectionBody = new QWidget;
  auto* sectionColumn = new QVBoxLayout(sectionBody);
  sectionColumn->setContentsMargins(0, 0, 0, 0);
  sectionColumn->setSpacing(8);
  sectionColumn->addWidget(buildSelector(sectionBody));
  sectionColumn->addWidget(buildForm(sectionBody));

  if (!sectionFollowsFlag_) {
    sectionFollowsFlag_ = s_.hasTenant;
    sectionOpenAtFirstBuild_ = editSectionFlag_->value();
  }
  auto* sectionTitle = new QWidget;
  sectionTitle->setFixedHeight(0);
  section_ = new AppExpansionTile(
      {.title = sectionTitle,
       .children = {sectionBody},
       .initiallyExpanded = *sectionFollowsFlag_ ? editSectionFlag_->value() : sectionOpenAtFirstBuild_,
       .controller = *sectionFollowsFlag_ ? editSectionFlag_ : nullptr,
       .onExpansionChanged = [self](bool open) {
         if (self) self->s_.fieldOpen[kEditSection] = open;
       },
       .hideToggle = true,
       .headerPadding = {0, 0, 0, 0}});
  if (*sectionFollowsFlag_) {
    // The profile card's tap and "edit details" move the flag; the footer follows the section.
    connect(editSectionFlag_, &FlagNotifier::changed, section_, [self](bool) {
      if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
    });
  }

  QList<QWidget*> footer;
  const std::optional<LeaseAction> busy = busyAction();
  if (s_.hasTenant) {
    remove_ = new CraftedButton({.label = UiString("removeTenant"),
                                 .onPressed = [self] {
                                   if (self) QCoro::connect(self->pressRemove(), self.data(), [] {});
                                 },
                                 .icon = icons::deleteItem(),
                                 .backgroundColor = [] { return theme().error; },
                                 .labelColor = [] { return QColor(Qt::white); },
                                 .foregroundColor = [] { return QColor(Qt::white); },
                                 .fullWidth = true,
                                 .isLoading = busy == LeaseAction::removeTenant});
    footer << remove_;
  }
  QString label, tooltip;
  bool loading = false;
  UiIcon icon = icons::add();
  if (!s_.hasTenant) {
    label = uiText(s_.selectedTenant ? "assignTenant" : "addTenant");
    tooltip = s_.selectedTenant ? QStringLiteral("Click to assign the selected tenant to the lease")
                                : QStringLiteral("Click to add a tenant to the lease");
    loading = busy == LeaseAction::assignTenant;
  } else if (s_.fieldOpen[kEditSection]) {
    label = uiText("save");
    loading = busy == LeaseAction::updateTenant;
    icon = icons::check();
  } else {
    label = uiText("editDetails");
    icon = leaseIcons::edit();
  }
  main_ = new CraftedButton({.label = label,
                             .onPressed = run(&TenantTab::pressMainButton),
                             .icon = icon,
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; },
                             .foregroundColor = [] { return theme().onPrimary; },
                             .fullWidth = true,
                             .isLoading = loading,
                             .tooltip = tooltip});
  footer << main_;

  return new SectionCard({.title = UiString("tenantDetails"),
                          .icon = icons::people(),
                          .headerTrailing = {more_, expand_},
                          .actionRow = footer,
                          .body = {profile_, section_},
                          .bodyPadding = {12, 0, 12, 12}},
                         parent);
}

QWidget* TenantTab::buildSelector(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  QPointer<TenantTab> self(this);
  selector_ = new AppDropdown<TenantModel>(
      {.items = s_.availableTenants,
       .value = s_.selectedTenant,
       .onChanged = [self](const std::optional<TenantModel>& t) {
         if (self) QMetaObject::invokeMethod(self, [self, t] { if (self) self->chooseTenant(t); }, Qt::QueuedConnection);
       },
       .itemBuilder = [](const std::optional<TenantModel>& t, bool, std::function<void()>) -> QWidget* {
         auto* text = new TextView(t ? dropdownCaption(*t) : uiText("none"), textFont(TextRole::bodyMedium, 500),
                                   [] { return theme().onSurface; });
         text->setElided(true);
         return text;
       },
       .allowNone = true,
       .look = {.hint = selectorHint(), .maxWidth = 2000, .enabled = !s_.tenantsLoading, .hintIcon = icons::people()}},
      box);
  row->addWidget(selector_, 1);
  if (s_.hasTenant) {
    unlink_ = new CraftedButton({.label = UiString("unlink"),
                                 .onPressed = [self] { if (self) self->pressUnlink(); },
                                 .icon = icons::logout(),
                                 .outlined = true,
                                 .tooltip = UiString("unassign")},
                                box);
    row->addWidget(unlink_);
  }
  return box;
}

QWidget* TenantTab::buildForm(QWidget* parent) {
  auto* form = new QWidget(parent);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<TenantTab> self(this);
  const auto addRow = [&](const std::string& key, const char* title, const char* description, UiIcon icon,
                          const QString& value, QWidget* editor) {
    auto* field = new TitledValueField({.title = UiString(title),
                                        .description = UiString(description),
                                        .value = value.isEmpty() ? uiText("notSet") : value,
                                        .icon = std::move(icon),
                                        .editor = editor,
                                        .isEditing = s_.fieldOpen[key],
                                        .onEditingChanged = [self, key](bool open) {
                                          if (self) self->s_.fieldOpen[key] = open;
                                        }},
                                       form);
    rows_[key] = field;
    column->addWidget(field);
    return field;
  };
  const auto textEditor = [](TextController* controller, const char* hint) {
    return CraftedTextField::Options{.controller = controller, .hint = UiString(hint)};
  };

  auto firstOptions = textEditor(&firstName_, "enterTenantFirstName");
  firstOptions.validator = [](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return uiText("tenantFirstNameIsRequired");
    return std::nullopt;
  };
  firstNameEditor_ = new CraftedTextField(firstOptions);
  addRow(kFirstName, "firstName", "firstNameDescription", leaseIcons::person(), firstName_.text(), firstNameEditor_);
  addRow(kLastName, "lastName", "lastNameDescription", leaseIcons::person(), lastName_.text(),
         new CraftedTextField(textEditor(&lastName_, "enterTenantLastName")));
  auto phoneOptions = textEditor(&phone_, "enterTenantPhone");
  phoneOptions.keyboardType = Qt::ImhDialableCharactersOnly;
  phoneOptions.inputFormatter = formatterValidator<PhoneDigitsFormatter>();
  addRow(kPhone, "phone", "phoneDescription", leaseIcons::phone(), phone_.text(), new CraftedTextField(phoneOptions));
  if (s_.showMore) {
    addRow(kBusinessName, "businessName", "businessNameDescription", icons::building(), businessName_.text(),
           new CraftedTextField(textEditor(&businessName_, "enterBusinessName")));
    const auto* current = s_.currentTenant ? &*s_.currentTenant : nullptr;
    pictureEditor_ = new TenantMediaEditor({.kind = TenantMediaEditor::Kind::picture,
                                            .pickedBytes = s_.pickedPictureBytes,
                                            .storedValue = current ? current->tenantPictureUrl : std::nullopt,
                                            .storedRemoved = s_.removedPictureUrl.has_value(),
                                            .onPick = [self] { if (self) self->pickPicture(); },
                                            .onCancel = [self] { if (self) self->cancelPicked(true); },
                                            .onDelete = [self] { if (self) self->deleteStored(true); }});
    addRow(kPicture, "picture", "pictureDescription", icons::account(),
           mediaValueText(s_.pickedPictureBytes, current ? current->tenantPictureUrl : std::nullopt,
                          s_.removedPictureUrl.has_value()),
           pictureEditor_);
    idEditor_ = new TenantMediaEditor({.kind = TenantMediaEditor::Kind::idDocument,
                                       .pickedBytes = s_.pickedIdBytes,
                                       .storedValue = current ? current->tenantIdUrl : std::nullopt,
                                       .storedRemoved = s_.removedIdUrl.has_value(),
                                       .onPick = [self] { if (self) self->pickIdDocument(); },
                                       .onCancel = [self] { if (self) self->cancelPicked(false); },
                                       .onDelete = [self] { if (self) self->deleteStored(false); }});
    addRow(kId, "governmentIssuedId", "governmentIssuedIdDescription", leaseIcons::pdfFile(),
           mediaValueText(s_.pickedIdBytes, current ? current->tenantIdUrl : std::nullopt, s_.removedIdUrl.has_value()),
           idEditor_);
  }
  // The value lines follow typing without a rebuild.
  for (auto [key, controller] : {std::pair{kFirstName, &firstName_}, std::pair{kLastName, &lastName_},
                                 std::pair{kPhone, &phone_}, std::pair{kBusinessName, &businessName_}}) {
    TitledValueField* field = row(key);
    if (!field) continue;
    QPointer<TitledValueField> guard(field);
    connect(controller, &TextController::textChanged, field, [guard](const QString& text) {
      if (guard) guard->setValue(text.isEmpty() ? uiText("notSet") : text);
    });
  }
  return form;
}

}  // namespace tenvora
