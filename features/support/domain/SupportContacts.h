#pragma once
#include <QColor>
#include <QString>
#include <vector>

namespace tenvora {

// The maker's contacts shown on the help page and the about dialog. Placeholders until the maker
// names its own.
struct SupportLine {
  QString label;
  QString number;  // "+" and digits
};
struct SocialLink {
  QString platform;
  QString url;
  QColor color;
  QString description;
};

std::vector<SupportLine> supportLines();
std::vector<SocialLink> socialLinks();
QString supportChatLink();

}  // namespace tenvora
