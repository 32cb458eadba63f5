/*
 * Builds the tenant card: profile, tenant selector, form and footer buttons. buildCard reads the
 * tab's state s_, the text controllers and editSectionFlag_, and places the selector and the form
 * inside one expandable section. Labels and footer buttons are fixed at that moment, so a handler
 * first changes the state and then calls rebuild() to show it. Callbacks hold a QPointer to the
 * tab and do nothing once it is gone.
 */
#include "features/lease/presentation/tenant/TenantTab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"
#include "features/lease/presentation/tenant/TenantTabParts.h"

namespace tenvora {

QString dropdownCaption(const TenantModel& tenant) {
  return QString::fromStdString(tenant.tenantFirstName) + ' ' + textOf(tenant.tenantLastName);
}

// A chosen tenant's details overwrite the text fields, and picked files and pending removals are
// dropped because they belonged to the previous choice. Choosing none changes only the selection:
// typed text and picked files stay. Nothing is sent from here; pressMainButton and save act on the
// selection later.
void TenantTab::chooseTenant(const std::optional<TenantModel>& tenant) {
  // A choice queued by the dropdown can still arrive after loading has begun, when a rebuilt
  // dropdown would already be disabled.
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

// The order matters: with no tenant and an empty list there is nothing to choose, while a linked
// tenant gets the unassign hint even when the list is empty.
QString TenantTab::selectorHint() const {
  if (s_.availableTenants.empty() && !s_.hasTenant) return uiText("noAvailableTenant");
  if (s_.hasTenant) return QStringLiteral("Press save to Unassign");
  return uiText("selectTenant");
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
  // The joined name is trimmed, so an empty first name with the last name "Bekele" gives "Bekele"
  // without a leading blank. The text comes from the controllers, so unsaved typing shows here
  // after a rebuild.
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

  // Tests whether the optional has been set, not whether it is true, so the decision is made at
  // the first build and holds for later ones. A tab first built with a tenant lets
  // editSectionFlag_ drive the section; one first built without a tenant starts each build with
  // the open state the flag had then.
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
         // pressMainButton and the footer label below read this entry to decide between editing
         // and saving, so it has to follow the section.
         if (self) self->s_.fieldOpen[kEditSection] = open;
       },
       .hideToggle = true,
       .headerPadding = {0, 0, 0, 0}});
  if (*sectionFollowsFlag_) {
    // The profile card's tap and "edit details" move the flag; the footer follows the section.
    connect(editSectionFlag_, &FlagNotifier::changed, section_, [self](bool) {
      // The rebuild waits for the event loop because it replaces the section that is being
      // notified; self is checked again since the tab can go away in between.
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
  // These cases match the branches of pressMainButton: add or assign without a tenant, save while
  // the section is open, otherwise open it. Opening sends nothing, so that case has no loading
  // state.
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
         // chooseTenant rebuilds the card and with it this dropdown, so the call is queued until
         // the dropdown's own handler has returned. The choice is captured by value because the
         // reference may not last that long.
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
    // Unlinking sends its event at once, without the confirmation that pressRemove asks for, and
    // is offered only while a tenant is linked.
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

}  // namespace tenvora
