#pragma once
#include <QByteArray>
#include <memory>

#include "core/foundation/Result.h"
#include "core/l10n/TextTable.h"

namespace tenvora {

// One entry a line: key, a tab, the text. "\n" in a text is a line break and "\\" a backslash;
// empty lines and lines starting with "#" are skipped. A line without a tab or with an empty key
// fails the whole table; a repeated key is logged and its first text kept.
Result<TextEntries> parseTextEntries(const QByteArray& data);

// The compiled-in tables, parsed on first use and kept for the process.
std::shared_ptr<const TextEntries> englishContent();
std::shared_ptr<const TextEntries> amharicContent();
bool amharicContentLoaded();

}  // namespace tenvora
