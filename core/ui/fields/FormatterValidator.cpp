/*
 * Each edit goes to the formatter with the last formatted value, and its result replaces the text
 * and caret, so edits are rewritten rather than refused.
 */
#include "core/ui/fields/FormatterValidator.h"

namespace tenvora {

FormatterValidator::FormatterValidator(std::shared_ptr<const TextInputFormatter> formatter, QObject* parent)
    : QValidator(parent), formatter_(std::move(formatter)) {}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const {
  const EditValue result = formatter_->formatEditUpdate(last_, EditValue::withCaret(input, pos));
  input = result.text;
  // The formatted text may be shorter.
  pos = std::clamp(result.selectionEnd, 0, int(input.size()));
  last_ = EditValue::withCaret(input, pos);
  return Acceptable;
}

}  // namespace tenvora
