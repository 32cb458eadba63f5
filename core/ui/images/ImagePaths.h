#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// A path that names a local file: "/", "file://", "./", "../", a drive path ("C:\"), or any text
// that is the path of an existing file.
bool isLocalPath(const QString& path);
// "http://" or "https://", letter case as written.
bool isHttpUrl(const QString& text);

// How a local picture path may be read: from inside the product folder's "Pictures" tree only.
enum class LocalPictureAccess { allowed, missing, refused };
struct LocalPicture {
  LocalPictureAccess access = LocalPictureAccess::refused;
  QString canonicalPath;  // when allowed
};
// `path` with forward slashes. UNC and device paths are refused without touching them; a path that
// names no file is missing; an existing file outside "Pictures" is refused.
LocalPicture checkLocalPicture(const QString& path);

// A network share or device path ("//host/share", a backslash share, "/dev/..."): never opened.
bool isUncOrDevicePath(const QString& path);

// The folder pictures are read from.
QString picturesFolder();

}  // namespace tenvora
