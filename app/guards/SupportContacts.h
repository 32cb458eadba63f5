#pragma once
#include <QString>

namespace tenvora {

// The operator's support contacts: build-time TENVORA_SUPPORT_EMAIL and TENVORA_SUPPORT_URL,
// each overridden by the environment variable of the same name.
QString supportEmailAddress();
QString supportWebsiteAddress();

}  // namespace tenvora
