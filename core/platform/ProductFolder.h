#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// <Documents>/Tenvora, or TENVORA_HOME when set. Created on first use.
QString productFolder();
// A path inside the product folder for a relative path built from our own names.
QString productPath(const QString& relative);
// Canonical form of `path` when it lies inside `root` (both must exist); none otherwise.
std::optional<QString> canonicalInside(const QString& root, const QString& path);
// A file-name-safe form of user or backend text: no separators, no "..", no control or reserved characters.
QString sanitizeFileName(const QString& text);

}  // namespace tenvora
