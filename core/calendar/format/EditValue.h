#pragma once
#include <QString>

namespace tenvora {

// A text field's value as handed to an input formatter. Offsets are in UTF-16 code units; a composing
// range of -1..-1 means no input method is composing.
struct EditValue {
  QString text;
  int selectionStart = 0;
  int selectionEnd = 0;
  int composingStart = -1;
  int composingEnd = -1;

  static EditValue withCaret(QString text, int caret) { return {std::move(text), caret, caret, -1, -1}; }
  static EditValue withCaretAtEnd(QString text) {
    const int end = static_cast<int>(text.size());
    return withCaret(std::move(text), end);
  }
  bool isComposing() const { return composingStart >= 0 && composingEnd > composingStart; }

  bool operator==(const EditValue&) const = default;
};

// Turns a proposed field value into the value the field takes, given the value it had before.
class TextInputFormatter {
 public:
  virtual ~TextInputFormatter() = default;
  virtual EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const = 0;
};

}  // namespace tenvora
