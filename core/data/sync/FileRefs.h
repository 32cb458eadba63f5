#pragma once
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tenvora {

// What a file field of a record holds.
enum class FileRefKind {
  none,     // empty: the record has no such file
  remote,   // a public URL ("http..."), already in storage
  local,    // an existing file inside the product folder's Pictures tree: the only kind ever read or deleted
  missing,  // a path to nothing: left alone
  outside,  // a path outside the Pictures tree: ignored, never read, uploaded or deleted
};

struct FileRef {
  FileRefKind kind = FileRefKind::none;
  QString path;  // the canonical path of a local file
};

// The folder under which the application keeps the pictures and documents the user attached.
QString picturesRoot();

// How `ref` is to be treated; `root` is picturesRoot() outside tests.
FileRef classifyFileRef(std::string_view ref, const QString& root);

}  // namespace tenvora
