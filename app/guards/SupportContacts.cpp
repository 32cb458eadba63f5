#include "app/guards/SupportContacts.h"

#include <QtGlobal>

namespace tenvora {

QString supportEmailAddress() { return qEnvironmentVariable("TENVORA_SUPPORT_EMAIL", TENVORA_SUPPORT_EMAIL); }
QString supportWebsiteAddress() { return qEnvironmentVariable("TENVORA_SUPPORT_URL", TENVORA_SUPPORT_URL); }

}  // namespace tenvora
