/*
 * Builds the support telephone lines, the social links and the chat address afresh on each call,
 * as plain values that the caller owns. Nothing is cached or shared between calls.
 */
#include "features/support/domain/SupportContacts.h"

#include <QUrl>

namespace tenvora {

// Order matters: the help page shows the first number on its call card while the card is
// collapsed.
std::vector<SupportLine> supportLines() {
  return {{QStringLiteral("Support Line 1"), QStringLiteral("+251900000001")},
          {QStringLiteral("Support Line 2"), QStringLiteral("+251900000002")}};
}

// The platform name is also a lookup key: the help page picks an icon by exact match and falls
// back to the message icon for a name it does not know.
std::vector<SocialLink> socialLinks() {
  return {{"LinkedIn", "https://tenvora.example/social/linkedin", QColor("#0A66C2"), "Professional updates"},
          {"YouTube", "https://tenvora.example/social/youtube", QColor("#FF0000"), "Full tutorials & guides"},
          {"TikTok", "https://tenvora.example/social/tiktok", QColor("#000000"), "Quick tutorials & fun"},
          {"Facebook", "https://tenvora.example/social/facebook", QColor("#1877F2"), "Connect with our community"},
          {"Instagram", "https://tenvora.example/social/instagram", QColor("#E1306C"), "Follow for tips & updates"},
          {"Telegram", "https://tenvora.example/social/telegram", QColor("#0088CC"), "Join our main channel"}};
}

QString supportChatLink() { return QStringLiteral("https://tenvora.example/support/chat"); }

}  // namespace tenvora
