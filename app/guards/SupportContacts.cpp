/*
 * Resolves contact addresses from the environment at each call, with build-time macros as
 * defaults.
 */
#include "app/guards/SupportContacts.h"

#include <QtGlobal>

namespace tenvora {

QString supportEmailAddress() { return qEnvironmentVariable("TENVORA_SUPPORT_EMAIL", TENVORA_SUPPORT_EMAIL); }
QString supportWebsiteAddress() { return qEnvironmentVariable("TENVORA_SUPPORT_URL", TENVORA_SUPPORT_URL); }
QString makerWebsiteAddress() {
  // A variable set to blanks counts as set, so it yields the placeholder, not the build-time
  // value.
  const QString address = qEnvironmentVariable("TENVORA_WEBSITE_URL", TENVORA_WEBSITE_URL).trimmed();
  return address.isEmpty() ? QStringLiteral("https://tenvora.example") : address;
}

}  // namespace tenvora
