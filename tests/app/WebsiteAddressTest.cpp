#include <gtest/gtest.h>

#include <QtGlobal>

#include "app/guards/SupportContacts.h"
#include "core/pdf/PdfKit.h"

namespace tenvora {
namespace {

// One address for the PDF headers and the about dialog: the build's value, the environment's over it, and the
// placeholder when neither names one.
TEST(WebsiteAddress, BuildValueEnvironmentOverrideAndPlaceholder) {
  const QByteArray saved = qgetenv("TENVORA_WEBSITE_URL");
  const bool had = qEnvironmentVariableIsSet("TENVORA_WEBSITE_URL");
  qunsetenv("TENVORA_WEBSITE_URL");
  EXPECT_EQ(makerWebsiteAddress(), QString::fromUtf8(TENVORA_WEBSITE_URL).isEmpty() ? "https://tenvora.example"
                                                                                     : QString::fromUtf8(TENVORA_WEBSITE_URL));
  qputenv("TENVORA_WEBSITE_URL", "https://maker.example.org/home");
  EXPECT_EQ(makerWebsiteAddress(), "https://maker.example.org/home");
  qputenv("TENVORA_WEBSITE_URL", "  ");
  EXPECT_EQ(makerWebsiteAddress(), "https://tenvora.example");

  setMakerSiteUrl(QUrl("https://maker.example.org/home"));
  EXPECT_EQ(makerSiteHost(), "maker.example.org");
  setMakerSiteUrl(QUrl("not a site"));
  EXPECT_EQ(makerSiteHost(), "maker.example.org") << "an address without a host is refused";
  setMakerSiteUrl(QUrl("https://tenvora.example"));
  if (had) qputenv("TENVORA_WEBSITE_URL", saved);
  else qunsetenv("TENVORA_WEBSITE_URL");
}

}  // namespace
}  // namespace tenvora
