#pragma once
#include <QMetaType>
#include <QWidget>

#include <optional>
#include <string>

#include "features/finance/domain/tax/TaxWorksheet.h"

Q_DECLARE_METATYPE(tenvora::AdditionalExpense)

namespace tenvora {

class CraftedTextField;
class TextController;

// The form of one additional expense, shown in its own sheet: closes it with the saved entry
// (a new id each time) or with nothing on cancel. Checks run only when the user saves.
class AdditionalExpenseDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<AdditionalExpense> entry{};  // none: a new expense
    std::string currencyCode{};                // shown at the amount field's end
  };

  explicit AdditionalExpenseDialog(Options options, QWidget* parent = nullptr);

  // Validates; when valid, closes the sheet with the entry and returns it.
  std::optional<AdditionalExpense> save();
  void cancel();

  CraftedTextField* descriptionField() const { return descriptionField_; }
  CraftedTextField* amountField() const { return amountField_; }
  QWidget* saveButton() const { return saveButton_; }
  QWidget* cancelButton() const { return cancelButton_; }

  // The checks of the two fields: an error text or none.
  static std::optional<QString> amountError(const QString& text);
  static std::optional<QString> descriptionError(const QString& text);

 private:
  Options o_;
  TextController* description_ = nullptr;
  TextController* amount_ = nullptr;
  CraftedTextField* descriptionField_ = nullptr;
  CraftedTextField* amountField_ = nullptr;
  QWidget* saveButton_ = nullptr;
  QWidget* cancelButton_ = nullptr;
};

}  // namespace tenvora
