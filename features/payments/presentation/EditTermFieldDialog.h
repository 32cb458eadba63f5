#pragma once
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/lease/presentation/LeaseViewServices.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;
class TextController;

// Which term a one-field edit sheet changes, told from its label.
enum class TermFieldKind { rent, cycle, general };
TermFieldKind termFieldKindOf(const QString& label);
// The field's first text: a rent is the stored base-currency amount itself, grouped, decimals kept.
QString termFieldStartText(TermFieldKind kind, const QString& value);
// What "saveChanges" hands on: a rent's digits and "." ("0" when none are left), any other text as typed.
QString termFieldOutput(TermFieldKind kind, const QString& text);
// A rent that is emptied, unreadable or not above zero is refused with the lease form's own message: saved,
// it would ask 0 for every later cycle.
std::optional<QString> validateTermRent(const QString& text);

// The sheet's body: the titled field over its input and "saveChanges". The label is a key, so the title
// and the hint follow a switch of language.
class EditTermFieldSheet : public QWidget {
  Q_OBJECT
 public:
  EditTermFieldSheet(const QString& labelKey, const QString& value, const QString& currencyCode,
                     std::function<void(const QString&)> onSave, QWidget* parent = nullptr);
  TermFieldKind kind() const { return kind_; }
  TextController* controller() const { return controller_; }
  CraftedTextField* input() const;
  CraftedButton* saveButton() const { return save_; }

 private:
  TermFieldKind kind_;
  TextController* controller_ = nullptr;
  CraftedButton* save_ = nullptr;
  QWidget* field_ = nullptr;
};

// The one-field edit sheet of the payment panels (rent or cycle). Saving calls onSave, closes the sheet and,
// after the services' refresh wait (on their clock) and while `context` is still there, reloads the ledger of
// every unit. Closing it otherwise changes nothing.
QCoro::Task<> showEditTermFieldDialog(QWidget* context, QString labelKey, QString value,
                                      std::function<void(const QString&)> onSave, LeaseViewServices services);

}  // namespace tenvora
