#pragma once
#include <QString>
#include <QWidget>

#include <functional>

#include "core/ui/cards/CaptionedField.h"
#include "core/ui/icons/UiIcon.h"
#include "features/auth/presentation/widgets/AuthValidators.h"

namespace tenvora {

class CraftedButton;
class CraftedTextField;
class PasswordField;
class TextController;

// A caption (a text key, re-read on a language change) over its field.
CaptionedField* captioned(const QString& captionKey, QWidget* field);

struct TextInputOptions {
  TextController* controller = nullptr;
  QString hintKey{};
  UiIcon icon{};
  FieldRule rule{};
  Qt::InputMethodHints keyboard = Qt::ImhNone;
  bool noWhitespace = false;  // white space is dropped as typed
  bool digitsOnly = false;    // only 0-9 are taken as typed
  QWidget* prefix = nullptr;  // replaces the icon
};
CraftedTextField* textInput(const TextInputOptions& entry, QWidget* parent = nullptr);

// The filled primary button of a form; the caption is a text key (a finished text passes unchanged).
CraftedButton* primaryButton(const QString& captionKey, std::function<void()> onPressed, int height,
                             QWidget* parent = nullptr);

// A password field with its visibility toggle at the end; the toggle flips the hidden state.
class PasswordInput : public QWidget {
  Q_OBJECT
 public:
  PasswordInput(TextController* controller, const QString& hintKey, FieldRule rule, QWidget* parent = nullptr,
                qreal toggleIconFactor = 0.6, qreal toggleMinIcon = 14, qreal toggleMaxIcon = 24);
  CraftedTextField* field() const { return field_; }
  PasswordField* toggle() const { return toggle_; }
  bool isObscured() const { return obscured_; }
  void setObscured(bool obscured);

 private:
  CraftedTextField* field_;
  PasswordField* toggle_;
  bool obscured_ = true;
};

}  // namespace tenvora
