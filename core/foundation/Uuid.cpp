/*
 * Generates UUID text through Qt and checks the shape of given text, not its version.
 */
#include "core/foundation/Uuid.h"

#include <QUuid>
#include <cctype>

namespace tenvora {

std::string newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

bool isUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters: std::isxdigit is undefined for negative char values.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace tenvora
