/*
 * Matches the text against one regular expression, built on the first call and then reused;
 * Unicode letters pass before the top-level domain, which takes ASCII letters only.
 */
#include "features/auth/domain/EmailAddressRule.h"

#include <QRegularExpression>
#include <QString>

namespace tenvora {

bool isValidEmailAddress(std::string_view text) {
  static const QRegularExpression kPattern(QStringLiteral("^[\\w.+-]+@([\\w-]+\\.)+[A-Za-z]{2,}$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
  return kPattern.match(QString::fromUtf8(text.data(), qsizetype(text.size()))).hasMatch();
}

}  // namespace tenvora
