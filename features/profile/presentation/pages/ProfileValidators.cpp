/*
 * Checks the text of profile fields and returns the message of the first rule broken, or no value
 * when the text passes.
 */
#include "features/profile/presentation/pages/ProfileValidators.h"

#include <QRegularExpression>

namespace tenvora {

std::optional<QString> validateFirstName(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("First name cannot be empty");
  return std::nullopt;
}

std::optional<QString> validateLastName(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Last name cannot be empty");
  return std::nullopt;
}

std::optional<QString> validateProfilePhone(const QString& text, bool digitsOnly) {
  // Trimming serves the check alone, the caller's text keeps its spaces. With digitsOnly " 555 "
  // passes and "+555" or "5 55" fails; without it any non-blank text passes.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Phone number cannot be empty");
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  if (digitsOnly && !digits.match(trimmed).hasMatch()) return QStringLiteral("Please enter a valid phone number");
  return std::nullopt;
}

}  // namespace tenvora
