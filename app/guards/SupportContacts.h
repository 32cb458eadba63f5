#pragma once
#include <QString>

namespace tenvora {

// The operator's support contacts: build-time TENVORA_SUPPORT_EMAIL and TENVORA_SUPPORT_URL,
// each overridden by the environment variable of the same name.
QString supportEmailAddress();
QString supportWebsiteAddress();
// The maker's web site of the PDF page headers and the about dialog: build-time TENVORA_WEBSITE_URL,
// overridden by the environment; the placeholder when both are empty.
QString makerWebsiteAddress();

}  // namespace tenvora
