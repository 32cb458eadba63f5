#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// The messages of the profile forms' fields; none when the text is valid.
std::optional<QString> validateFirstName(const QString& text);
std::optional<QString> validateLastName(const QString& text);
// `digitsOnly`: the personal-info form, whose phone is typed without its dial code.
std::optional<QString> validateProfilePhone(const QString& text, bool digitsOnly);

}  // namespace tenvora
