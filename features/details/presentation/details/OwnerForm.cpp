/*
 * Builds the form for adding or editing an owner and runs it in a bottom sheet. The text
 * controllers and primary_ hold the entered state; submit() validates the name, has
 * ownerFromForm() assemble the owner and passes it to the onSubmitted_ callback. showOwnerForm()
 * sets that callback to store the owner and close the route, then resumes and returns what was
 * stored. Whether owner_ is set decides between adding and editing throughout.
 */
#include "features/details/presentation/details/OwnerForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/calendar/format/PatternInputFormatter.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/domain/WholeNumber.h"
#include "features/details/presentation/details/DetailsForm.h"
#include "features/details/presentation/details/DetailsIcons.h"

namespace tenvora {

// Shares the area format, so 50 is shown as "50.0" and 33.5 as "33.5".
QString percentageText(double value) { return areaInputText(value); }

// An edited owner keeps its id and newId is ignored; a new one takes newId. All texts are trimmed,
// and an empty percentage leaves the value unset rather than zero. Empty email and phone inputs
// are stored as empty strings, not as none.
PropertyOwner ownerFromForm(const std::optional<PropertyOwner>& edited, const std::string& newId, const QString& name,
                            const QString& email, const QString& phone, const QString& percentage, bool primary) {
  PropertyOwner owner;
  owner.id = edited ? edited->id : newId;
  owner.name = name.trimmed().toStdString();
  owner.email = email.trimmed().toStdString();
  owner.phone = phone.trimmed().toStdString();
  const QString p = percentage.trimmed();
  if (!p.isEmpty()) owner.ownershipPercentage = readRealText(p.toStdString());
  owner.isPrimary = primary;
  return owner;
}

OwnerForm::OwnerForm(std::optional<PropertyOwner> owner, std::function<std::string()> newId, QWidget* parent)
    : QWidget(parent), owner_(std::move(owner)), newId_(std::move(newId)) {
  // When adding, a default PropertyOwner stands in, so the same code fills the inputs in both
  // modes.
  const PropertyOwner shown = owner_.value_or(PropertyOwner{});
  name_ = new TextController(QString::fromStdString(shown.name), this);
  email_ = new TextController(QString::fromStdString(shown.email.value_or("")), this);
  phone_ = new TextController(QString::fromStdString(shown.phone.value_or("")), this);
  percentage_ = new TextController(shown.ownershipPercentage ? percentageText(*shown.ownershipPercentage) : QString(), this);
  primary_ = shown.isPrimary;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  nameField_ = new CraftedTextField({.controller = name_,
                                     .hint = UiString("enterOwnerName"),
                                     .prefixIcon = icons::account(),
                                     .validator = [](const QString& t) -> std::optional<QString> {
                                       // Trimmed as in ownerFromForm(), so a name of spaces alone
                                       // cannot pass here and end up empty there.
                                       if (t.trimmed().isEmpty()) return uiText("nameIsRequired");
                                       return std::nullopt;
                                     }});
  nameField_->setObjectName("ownerName");
  column->addWidget(new TitledValueField({.title = UiString("name"), .value = name_->text(), .icon = icons::account(),
                                          .editor = static_cast<QWidget*>(nameField_), .isEditing = true}));
  // Only the empty row is made here; its contents come from refreshSwitch(), which needs this
  // layout to exist.
  switchRow_ = new QWidget;
  auto* sw = new QHBoxLayout(switchRow_);
  sw->setContentsMargins(8, 4, 8, 4);
  column->addWidget(switchRow_);
  column->addWidget(new TitledValueField(
      {.title = UiString("email"), .value = email_->text(), .icon = icons::email(),
       .editor = CraftedTextField::Options{.controller = email_, .hint = UiString("enterEmail"),
                                           .keyboardType = Qt::ImhEmailCharactersOnly},
       .isEditing = true}));
  column->addWidget(new TitledValueField(
      {.title = UiString("phone"), .value = phone_->text(), .icon = icons::message(),
       .editor = CraftedTextField::Options{.controller = phone_, .hint = UiString("enterPhoneNumber"),
                                           .keyboardType = Qt::ImhDialableCharactersOnly},
       .isEditing = true}));
  // The pattern takes digits, an optional point and at most two decimals: in "12.345" it matches
  // "12.34", and a text starting with a point does not match at all.
  auto* percent = new CraftedTextField({.controller = percentage_,
                                        .hint = UiString("percentage"),
                                        .suffixText = "%",
                                        .keyboardType = Qt::ImhFormattedNumbersOnly,
                                        .inputFormatter = formatterValidator<LeadingMatchInputFormatter>(
                                            QStringLiteral("^\\d+\\.?\\d{0,2}"))});
  percent->setObjectName("ownerPercentage");
  column->addWidget(new TitledValueField({.title = UiString("ownership"), .value = percentage_->text(),
                                          .icon = icons::payments(), .editor = static_cast<QWidget*>(percent),
                                          .isEditing = true}));
  refreshSwitch();

  // Adding and editing differ only in the button's caption and icon and in the card's title.
  const bool adding = !owner_.has_value();
  auto* button = new CraftedButton({.label = UiString(adding ? "add" : "save"),
                                    .onPressed = [this] { submit(); },
                                    .icon = adding ? icons::add() : icons::check(),
                                    .iconColor = [] { return theme().onPrimary; },
                                    .backgroundColor = [] { return theme().primary; },
                                    .labelColor = [] { return theme().onPrimary; },
                                    .height = 35});
  button->setObjectName("ownerSubmit");
  setDefaultAction(this, button);
  auto* card = new SectionCard({.title = UiString(adding ? "addOwner" : "editOwner"),
                                .icon = icons::people(),
                                .showDivider = true,
                                .headerTrailing = {button},
                                .body = {body},
                                .bodyPadding = {8, 4, 8, 12}});
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);
}

// The one place that changes primary_ after construction; the row is rebuilt so that star and
// checkbox agree with it.
void OwnerForm::setPrimary(bool primary) {
  primary_ = primary;
  refreshSwitch();
}

// Empties the row and fills it again from primary_, because the star's icon is chosen when it is
// created.
void OwnerForm::refreshSwitch() {
  auto* layout = switchRow_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // deleteLater() acts only once control is back in the event loop, so the old widget is hidden
    // now to keep it from showing beside its replacement.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands the layout item to the caller, and deleting the item does not delete its
    // widget.
    delete item;
  }
  // The star is filled while the owner is the primary contact.
  auto* star = new IconView(primary_ ? detailsIcons::star() : detailsIcons::starOutline(), 20,
                            [this] { return primary_ ? QColor(0xFFA000) : theme().onSurface; });
  layout->addWidget(star);
  layout->addWidget(newTextView(UiString("primaryContact"), appFont(14, 600), [] { return theme().onSurface; }));
  // The cast holds because the constructor gives switchRow_ a QHBoxLayout.
  static_cast<QHBoxLayout*>(layout)->addStretch(1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName("ownerPrimary");
  // Set before the signal is connected; otherwise showing a primary owner would itself trigger a
  // rebuild, and that one another.
  toggle->setChecked(primary_);
  // setPrimary() removes this very checkbox, so the call is queued to run after the checkbox has
  // finished emitting its signal. The QPointer covers a form destroyed in the meantime.
  connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
    QPointer<OwnerForm> self(this);
    QMetaObject::invokeMethod(this, [self, on] { if (self) self->setPrimary(on); }, Qt::QueuedConnection);
  });
  layout->addWidget(toggle);
}

// Returns false and reports nothing when the name is invalid, so the sheet stays open for
// correction. newId_ is called only for a new owner and only after validation, so a failed attempt
// uses up no id.
bool OwnerForm::submit() {
  if (!nameField_->validate()) return false;
  const PropertyOwner owner = ownerFromForm(owner_, owner_ ? std::string() : newId_(), name_->text(), email_->text(),
                                            phone_->text(), percentage_->text(), primary_);
  if (onSubmitted_) onSubmitted_(owner);
  return true;
}

// Gives the submitted owner, or none when the sheet was closed without a result.
QCoro::Task<std::optional<PropertyOwner>> showOwnerForm(QWidget* context, std::optional<PropertyOwner> owner,
                                                        std::function<std::string()> newId) {
  // Shared by the callback and this coroutine, so the storage lasts as long as either still needs
  // it.
  auto result = std::make_shared<std::optional<PropertyOwner>>();
  auto* form = new OwnerForm(std::move(owner), std::move(newId));
  QPointer<OwnerForm> guard(form);
  form->setOnSubmitted([guard, result](PropertyOwner o) {
    *result = std::move(o);
    // The owner is stored before the route is closed, so it is in place when the coroutine
    // resumes.
    if (guard) closeTopRoute(guard, QVariant(true));
  });
  SheetOptions options;  // a named local: g++ 12 destroys temporaries inside a co_await twice
  const std::optional<QVariant> closed = co_await showAppBottomSheet(form, context, options);
  if (!closed) co_return std::nullopt;
  // Still none if the sheet was closed with a value but without a submit.
  co_return *result;
}

}  // namespace tenvora
