/*
 * Builds the inputs and buttons that the account forms share, turning text keys into captions,
 * hints and labels that follow a language change. Captions and button labels do so through
 * setTextKey(), hints through a HintFollower owned by the line edit. textInput() adds at most one
 * typing filter and hands the controller and rule to a CraftedTextField. PasswordInput wraps such
 * a field and keeps its hidden state in step with the toggle.
 */
#include "features/auth/presentation/widgets/AuthFields.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include <QPointer>
#include "core/l10n/Translate.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/InputFilters.h"
#include "features/auth/presentation/widgets/PasswordField.h"

namespace tenvora {
namespace {

// Keeps a field's hint in the current language.
class HintFollower : public QObject {
 public:
  // A child of the edit, so it is deleted along with it. The QPointer covers a language change
  // that arrives when the edit is already going away.
  HintFollower(QLineEdit* edit, QString key) : QObject(edit) {
    QPointer<QLineEdit> target(edit);
    sub_ = onUiTextsChanged([target, key] {
      if (target) target->setPlaceholderText(translate(key));
    });
  }

 private:
  Subscription sub_;
};

}  // namespace

CaptionedField* captioned(const QString& captionKey, QWidget* field) {
  auto* view = new CaptionedField(translate(captionKey), field);
  view->captionView()->setTextKey(captionKey);
  return view;
}

CraftedTextField* textInput(const TextInputOptions& entry, QWidget* parent) {
  ensureAuthAssets();
  // The two filters exclude each other: digitsOnly wins when both flags are set, and with neither
  // the field gets a null filter.
  QValidator* filter = nullptr;
  if (entry.digitsOnly) filter = new CharacterFilter(CharacterFilter::Kind::digitsOnly);
  else if (entry.noWhitespace) filter = new CharacterFilter(CharacterFilter::Kind::noWhitespace);
  // A prefix widget is passed together with an empty icon, so the field does not show both.
  CraftedTextField::Options o{.controller = entry.controller,
                              .hint = UiString(entry.hintKey),
                              .prefixIcon = entry.prefix ? UiIcon{} : entry.icon,
                              .prefix = entry.prefix,
                              .keyboardType = entry.keyboard,
                              .inputFormatter = filter,
                              .validator = entry.rule};
  auto* field = new CraftedTextField(std::move(o), parent);
  // The first hint comes from the options above; this object only replaces it on later language
  // changes.
  new HintFollower(field->lineEdit(), entry.hintKey);
  return field;
}

CraftedButton* primaryButton(const QString& captionKey, std::function<void()> onPressed, int height, QWidget* parent) {
  // The colours are functions that read the theme when called, not values fixed when the button is
  // made.
  auto* button = new CraftedButton({.label = UiString(captionKey),
                                    .onPressed = std::move(onPressed),
                                    .backgroundColor = [] { return theme().primary; },
                                    .labelColor = [] { return theme().onPrimary; },
                                    .spinnerColor = [] { return theme().onPrimary; },
                                    .height = height,
                                    .fullWidth = true},
                                   parent);
  button->labelView()->setTextKey(captionKey);
  return button;
}

PasswordInput::PasswordInput(TextController* controller, const QString& hintKey, FieldRule rule, QWidget* parent,
                             qreal toggleIconFactor, qreal toggleMinIcon, qreal toggleMaxIcon)
    : QWidget(parent) {
  ensureAuthAssets();
  // Created before the field, which takes it as its suffix. A press comes back through
  // setObscured(), so the toggle does not change the field directly.
  toggle_ = new PasswordField({.obscured = true,
                               .onToggle = [this] { setObscured(!obscured_); },
                               .iconFactor = toggleIconFactor,
                               .minIcon = toggleMinIcon,
                               .maxIcon = toggleMaxIcon});
  // The field, the toggle and obscured_ all start hidden; these start values must agree, or the
  // first press would seem to do nothing.
  field_ = new CraftedTextField({.controller = controller,
                                 .hint = UiString(hintKey),
                                 .prefixIcon = icons::lock(),
                                 .suffix = toggle_,
                                 .obscureText = true,
                                 .keyboardType = Qt::ImhHiddenText | Qt::ImhNoPredictiveText,
                                 .validator = std::move(rule)},
                                this);
  new HintFollower(field_->lineEdit(), hintKey);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(field_);
}

// The flag, the echo mode and the toggle change together. Only the display is affected; the
// controller's text stays as it is.
void PasswordInput::setObscured(bool obscured) {
  obscured_ = obscured;
  field_->lineEdit()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  toggle_->setObscured(obscured);
}

}  // namespace tenvora
