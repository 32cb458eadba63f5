/*
 * Turns the tenant form's rows and button presses into lease events. buildForm shows the text
 * controllers and media editors as rows whose open state lives in s_.fieldOpen; the press handlers
 * change that state and rebuild, or read the controllers through formTenant and send an event to
 * leaseBloc. A tab without a tenant creates one or links the selected one; with a tenant, save
 * either switches the link or updates the details.
 */
#include "features/lease/presentation/tenant/TenantTab.h"

#include <QVBoxLayout>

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
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "features/lease/presentation/tenant/PhoneDigitsFormatter.h"
#include "features/lease/presentation/tenant/TenantMediaEditor.h"
#include "features/lease/presentation/tenant/TenantProfileCard.h"
#include "features/lease/presentation/tenant/TenantTabParts.h"

namespace tenvora {

namespace {

// Rows the form shows in either mode, as opposed to secondGroup, whose rows are built only while
// showMore is on. The list is made at the first call, so it does not depend on the order in which
// globals are initialised.
const std::vector<std::string>& firstGroup() {
  static const std::vector<std::string> keys{TenantTab::kFirstName, TenantTab::kLastName, TenantTab::kPhone};
  return keys;
}

const std::vector<std::string>& secondGroup() {
  static const std::vector<std::string> keys{TenantTab::kBusinessName, TenantTab::kPicture, TenantTab::kId};
  return keys;
}

// Blank text counts as no value: "  " gives nullopt, " Ada " gives "Ada".
std::optional<std::string> textOrNone(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t.toStdString();
}

// Compares ids only, and two missing ids are equal, so a tenant without an id counts the same as
// no tenant. Current "t1" against an empty selection differs, which is how save recognises an
// unassignment.
bool sameId(const std::optional<TenantModel>& a, const std::optional<TenantModel>& b) {
  const auto idA = a ? a->tenantId : std::nullopt;
  const auto idB = b ? b->tenantId : std::nullopt;
  return idA == idB;
}

}  // namespace

bool TenantTab::editSectionOpen() const { return editSectionFlag_->value(); }

void TenantTab::fillControllers(const std::optional<TenantModel>& tenant) {
  firstName_.setText(tenant ? QString::fromStdString(tenant->tenantFirstName) : QString());
  lastName_.setText(tenant ? textOf(tenant->tenantLastName) : QString());
  phone_.setText(tenant ? textOf(tenant->tenantPhone) : QString());
  businessName_.setText(tenant ? textOf(tenant->businessName) : QString());
}

// Passes each field's key to edited_ along with the loaded text, so the load goes through the
// object that holds the edit marks, whereas fillControllers overwrites the fields directly.
void TenantTab::loadControllers(const std::optional<TenantModel>& tenant) {
  edited_.fill(kFirstName, firstName_, tenant ? QString::fromStdString(tenant->tenantFirstName) : QString());
  edited_.fill(kLastName, lastName_, tenant ? textOf(tenant->tenantLastName) : QString());
  edited_.fill(kPhone, phone_, tenant ? textOf(tenant->tenantPhone) : QString());
  edited_.fill(kBusinessName, businessName_, tenant ? textOf(tenant->businessName) : QString());
}

// Only the first name is required, and blanks do not count. The row is opened and rebuilt first
// because buildForm makes a new firstNameEditor_; validating before the rebuild would show the
// message on an editor that is then replaced.
bool TenantTab::validateForm() {
  if (!firstName_.text().trimmed().isEmpty()) return true;
  s_.fieldOpen[kFirstName] = true;
  rebuild();
  if (firstNameEditor_) firstNameEditor_->validate();
  return false;
}

// Reads the controllers, not the rows, so a business name is kept even while its row is hidden.
// Ids and file URLs stay unset and are for the caller to fill.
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
      // No previous tenant and the selected id as the new one: this links an existing tenant
      // instead of creating another.
      deps_.leaseBloc->add(ReassignTenantEvent{propertyId_, std::nullopt, s_.selectedTenant->tenantId});
    }
    s_.addRequested = true;
    return;
  }
  // With a tenant linked and the section closed, the button takes two presses: the first opens the
  // section, the next saves.
  if (s_.fieldOpen[kEditSection]) {
    save();
  } else {
    setEditSection(true);
    rebuild();
  }
}

void TenantTab::save() {
  if (!validateForm() || !s_.currentTenant) return;
  // A changed selection decides the event: current "t1" with "t2" selected sends t1 to t2, and
  // with none selected t1 to nullopt. Only an unchanged selection sends the form's fields.
  if (!sameId(s_.selectedTenant, s_.currentTenant)) {
    deps_.leaseBloc->add(ReassignTenantEvent{propertyId_, s_.currentTenant->tenantId,
                                             s_.selectedTenant ? s_.selectedTenant->tenantId : std::nullopt});
  } else {
    TenantModel tenant = formTenant();
    const TenantModel& current = *s_.currentTenant;
    // formTenant leaves these unset, so they are carried over from the current tenant; without the
    // id the update would not name its tenant. The URLs are kept even when a removal is pending,
    // since removals travel as the two flags of the event.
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
  // The handler needs the dialog it closes, so it is set after construction and onConfirm stays
  // empty. Its QVariant(true) is the answer awaited below.
  dialog->confirmButton()->setOnPressed([guard] {
    if (guard) closeTopRoute(guard, QVariant(true));
  });
  const auto answer = co_await showAppDialog(this, dialog);
  // The tab may be gone or its tenant changed while the dialog was open, so self is checked before
  // any member is read, and the tenant is looked up only after the answer. A dismissed dialog or a
  // false answer ends here.
  if (!self || !answer || !answer->toBool()) co_return;
  if (!s_.currentTenant || !s_.currentTenant->tenantId) {
    consoleLine("Cannot remove tenant: tenantId is null.");
    co_return;
  }
  deps_.leaseBloc->add(RemoveTenantEvent{*s_.currentTenant->tenantId, propertyId_,
                                         s_.unitContract ? s_.unitContract->contractId : std::nullopt});
}

// Reads the flag back after raising or lowering it, which keeps fieldOpen in step with the flag.
void TenantTab::setEditSection(bool open) {
  if (open) {
    editSectionFlag_->raise();
  } else {
    editSectionFlag_->lower();
  }
  s_.fieldOpen[kEditSection] = editSectionFlag_->value();
}

// Changes only the stored state; the rows follow at the caller's rebuild().
void TenantTab::openGroup(const std::vector<std::string>& keys, bool open) {
  for (const auto& k : keys) s_.fieldOpen[k] = open;
}

// Expanding leaves hidden rows hidden. Collapsing closes both groups and also turns showMore off,
// so the next expand opens just the three rows of the first group.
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

// Showing more from a collapsed tab also expands it: both flags become true, and the section and
// all six rows open. Pressing again closes and hides the second group only, leaving allExpanded
// and the first three rows as they were.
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

TitledValueField* TenantTab::row(const std::string& key) const {
  const auto it = rows_.find(key);
  return it == rows_.end() ? nullptr : it->second;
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
                                          // The next build reads isEditing from this entry, so a
                                          // row the user opened stays open across rebuilds.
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
    // The same trimmed test as in validateForm; if the two differed, a press could be refused
    // without a message.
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
    // The row is the connection's context, so the connection ends when the row is destroyed, while
    // the controllers live on in the tab and serve the rows of the next build.
    connect(controller, &TextController::textChanged, field, [guard](const QString& text) {
      if (guard) guard->setValue(text.isEmpty() ? uiText("notSet") : text);
    });
  }
  return form;
}

}  // namespace tenvora
