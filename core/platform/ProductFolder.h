#pragma once
#include <QString>

#include <optional>

#include "core/foundation/Result.h"

namespace tenvora {

// <Documents>/Tenvora, or TENVORA_HOME when set. Created on first use.
QString productFolder();
// Where the product folder is (or would be); nothing is created.
QString productFolderPath();
// Makes the product folder ready before anything is stored in it: created with its parents when missing, kept
// the user's alone (0700), and proven writable. The failure names the path and the reason; nothing may then
// be written anywhere else in its place.
Result<QString> ensureProductFolder();
// From now on the files and folders this process creates are its user's alone (umask 077: files 0600,
// folders 0700). Returns the mask that was in force, for files the user saves elsewhere.
unsigned restrictNewFilesToOwner();
// A path inside the product folder for a relative path built from our own names.
QString productPath(const QString& relative);
// Canonical form of `path` when it lies inside `root` (both must exist); none otherwise.
std::optional<QString> canonicalInside(const QString& root, const QString& path);
// A file-name-safe form of user or backend text: no separators, no "..", no control or reserved characters.
QString sanitizeFileName(const QString& text);

}  // namespace tenvora
