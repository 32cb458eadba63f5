#pragma once
#include <QString>

#include <functional>
#include <optional>

namespace tenvora {

class TextController;

// A field rule: the message to show under the field, or nothing when the text passes.
using FieldRule = std::function<std::optional<QString>(const QString&)>;

// Messages given as text keys go through translate(); finished English sentences pass unchanged.
// Empty → emptyMessage; not an address by isValidEmailAddress (tested as typed) → invalidMessage.
FieldRule emailRule(QString emptyMessage, QString invalidMessage);
// Empty → message.
FieldRule requiredRule(QString message);
// Empty → emptyMessage; fewer than minLength characters → shortMessage.
FieldRule minLengthRule(int minLength, QString emptyMessage, QString shortMessage);
// Empty → emptyMessage (none: an empty text is compared like any other); differs from the other
// field's text → mismatchMessage.
FieldRule confirmRule(const TextController* other, std::optional<QString> emptyMessage, QString mismatchMessage);
// Empty → emptyMessage; anything but the digits 0-9 → invalidMessage.
FieldRule digitsRule(QString emptyMessage, QString invalidMessage);

}  // namespace tenvora
