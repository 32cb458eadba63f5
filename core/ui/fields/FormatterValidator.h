#pragma once
#include <QValidator>

#include <memory>

#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Lets a text input formatter (amounts, counts, rates) filter the edits of a line edit: hand it to
// CraftedTextField as its inputFormatter.
class FormatterValidator : public QValidator {
  Q_OBJECT
 public:
  explicit FormatterValidator(std::shared_ptr<const TextInputFormatter> formatter, QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;

 private:
  std::shared_ptr<const TextInputFormatter> formatter_;
  mutable EditValue last_;
};

template <class Formatter, class... Args>
FormatterValidator* formatterValidator(Args&&... args) {
  return new FormatterValidator(std::make_shared<const Formatter>(std::forward<Args>(args)...));
}

}  // namespace tenvora
