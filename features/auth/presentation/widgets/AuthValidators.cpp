/*
 * Makes the checks that form fields run on their text: each function returns a closure that gives
 * a message, or nullopt when the text passes. The closures keep text keys and translate them at
 * the moment of the check, so a message comes in the current language.
 */
#include "features/auth/presentation/widgets/AuthValidators.h"

#include <QPointer>
#include <QRegularExpression>

#include "core/l10n/Translate.h"
#include "core/ui/fields/TextController.h"
#include "features/auth/domain/EmailAddressRule.h"

namespace tenvora {

FieldRule emailRule(QString emptyMessage, QString invalidMessage) {
  return [=](const QString& text) -> std::optional<QString> {
    if (text.isEmpty()) return translate(emptyMessage);
    if (!isValidEmailAddress(text.toStdString())) return translate(invalidMessage);
    return std::nullopt;
  };
}

FieldRule requiredRule(QString message) {
  return [=](const QString& text) -> std::optional<QString> {
    if (text.isEmpty()) return translate(message);
    return std::nullopt;
  };
}

FieldRule minLengthRule(int minLength, QString emptyMessage, QString shortMessage) {
  return [=](const QString& text) -> std::optional<QString> {
    if (text.isEmpty()) return translate(emptyMessage);
    // With a minimum of 6, "abcde" is too short and "abcdef" passes.
    if (text.size() < minLength) return translate(shortMessage);
    return std::nullopt;
  };
}

FieldRule confirmRule(const TextController* other, std::optional<QString> emptyMessage, QString mismatchMessage) {
  // The cast is needed only to build the QPointer; the rule just reads the other text.
  QPointer<TextController> ref(const_cast<TextController*>(other));
  return [=](const QString& text) -> std::optional<QString> {
    if (text.isEmpty() && emptyMessage) return translate(*emptyMessage);
    // A controller that no longer exists counts as a mismatch. Without an emptyMessage, an empty
    // text is compared too and passes if the other is also empty.
    if (!ref || text != ref->text()) return translate(mismatchMessage);
    return std::nullopt;
  };
}

FieldRule digitsRule(QString emptyMessage, QString invalidMessage) {
  return [=](const QString& text) -> std::optional<QString> {
    // Static, so the pattern is built once and shared by later checks.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (text.isEmpty()) return translate(emptyMessage);
    if (!digits.match(text).hasMatch()) return translate(invalidMessage);
    return std::nullopt;
  };
}

}  // namespace tenvora
