/*
 * Builds the form for adding or editing one expense and hands the result to whoever opened the
 * sheet. Two text controllers hold the input, and the fields show it and carry the validators. The
 * save button runs save(), which validates, builds an entry from the controllers and closes the
 * route with it as a QVariant; cancel() closes the route without a value. The dialog changes no
 * worksheet itself, so the opener has to apply the entry.
 */
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/Money.h"
#include "core/foundation/Uuid.h"
#include "core/l10n/AmountText.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/tax/TaxIcons.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// The blank test comes first, so a field of spaces gets the "empty" message and not "invalid
// amount". An amount that parses to zero or less is refused.
std::optional<QString> AdditionalExpenseDialog::amountError(const QString& text) {
  if (text.trimmed().isEmpty()) return translate(QStringLiteral("amountCannotBeEmpty"));
  if (parseAmountText(text) <= 0) return translate(QStringLiteral("invalidAmount"));
  return std::nullopt;
}

std::optional<QString> AdditionalExpenseDialog::descriptionError(const QString& text) {
  if (text.trimmed().isEmpty()) return translate(QStringLiteral("descriptionCannotBeEmpty"));
  return std::nullopt;
}

AdditionalExpenseDialog::AdditionalExpenseDialog(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  ensureTaxIcons();
  // An entry in the options switches the whole form to editing: filled fields, and another title,
  // button label and icon.
  const bool editing = o_.entry.has_value();
  description_ = new TextController(editing ? o_.entry->description : QString(), this);
  // The amount goes in as formatted text and comes back through parseAmountText() in save(), so
  // the two must agree on the format, or saving an untouched entry would change its amount.
  amount_ = new TextController(editing ? formatMoney(o_.entry->amount, std::nullopt, false) : QString(), this);

  descriptionField_ = new CraftedTextField({.controller = description_,
                                            .hint = UiString(QStringLiteral("expenseDescription")),
                                            .validator = descriptionError});
  amountField_ = new CraftedTextField({.controller = amount_,
                                       .hint = UiString(QStringLiteral("amount")),
                                       .suffixText = QString::fromStdString(o_.currencyCode),
                                       .keyboardType = Qt::ImhFormattedNumbersOnly,
                                       .inputFormatter = formatterValidator<AmountInputFormatter>(),
                                       .validator = amountError,
                                       .textAlign = Qt::AlignRight});

  // The handlers need "this->": inside these initialisers the plain names cancel and save mean the
  // local buttons being declared, not the methods.
  auto* cancel = new CraftedButton({.label = UiString(QStringLiteral("cancel")),
                                    .onPressed = [this] { this->cancel(); },
                                    .height = 44,
                                    .fullWidth = true,
                                    .outlined = true});
  // The colours are passed as functions, so they read the theme when called and not once at
  // construction.
  auto* save = new CraftedButton({.label = UiString(editing ? QStringLiteral("save") : QStringLiteral("add")),
                                  .onPressed = [this] { this->save(); },
                                  .icon = editing ? icons::check() : icons::add(),
                                  .iconColor = [] { return theme().onPrimary; },
                                  .backgroundColor = [] { return theme().primary; },
                                  .labelColor = [] { return theme().onPrimary; },
                                  .height = 44,
                                  .fullWidth = true});
  cancelButton_ = cancel;
  saveButton_ = save;
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  row->addWidget(cancel, 1);
  row->addWidget(save, 1);

  auto* card = new SectionCard(
      {.title = UiString(editing ? QStringLiteral("editAdditionalExpense") : QStringLiteral("addAdditionalExpense")),
       .icon = icons::payments(),
       .showDivider = true,
       .body = {new CaptionedField(translate(QStringLiteral("description")), descriptionField_),
                new CaptionedField(translate(QStringLiteral("amount")), amountField_), buttons},
       .bodyPadding = {16, 12, 16, 16}});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 4, 12, 16);
  // Adding the card to this widget's layout makes the dialog its Qt parent, so it is deleted along
  // with the dialog.
  column->addWidget(card);
}

std::optional<AdditionalExpense> AdditionalExpenseDialog::save() {
  // On an invalid field the sheet stays open with the input untouched, and the caller gets none.
  if (!validateFields({amountField_, descriptionField_})) return std::nullopt;
  // The id is new even when editing, so the opener must keep the old entry's id to find what to
  // replace.
  AdditionalExpense entry{.id = newUuid(),
                          .description = description_->text().trimmed(),
                          .amount = parseAmountText(amount_->text())};
  // The opener reads the value back as an AdditionalExpense, so the QVariant must hold exactly
  // this type.
  closeTopRoute(this, QVariant::fromValue(entry));
  return entry;
}

void AdditionalExpenseDialog::cancel() { closeTopRoute(this); }

}  // namespace tenvora
