#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/platform/PickedFile.h"

namespace tenvora::test {

// Files a user may pick that are no picture to take: each but the renamed non-image is refused before a byte is
// read; the renamed one only once it is decoded (off the UI thread).
struct BadPickedFile {
  const char* what;
  QString path;
  PickRefusal refusal;
  bool atOnce;
};

inline std::vector<BadPickedFile> badPickedFiles(const QTemporaryDir& dir) {
  const QDir d(dir.path());
  const auto encoded = [&](const char* name) { return QFile::encodeName(d.filePath(QString::fromLatin1(name))); };
  // A pipe nobody writes to: reading it would wait forever.
  if (mkfifo(encoded("pipe.png").constData(), 0600) != 0) return {};
  if (!d.mkdir("folder.png")) return {};
  if (symlink(encoded("missing.png").constData(), encoded("dangling.png").constData()) != 0) return {};
  QFile empty(d.filePath("empty.png"));
  if (!empty.open(QIODevice::WriteOnly)) return {};
  empty.close();
  // Sparse: past the limit without the disk space.
  QFile big(d.filePath("scan.png"));
  if (big.open(QIODevice::WriteOnly)) big.resize(kMaxPickedImageBytes + 1);
  QFile text(d.filePath("notes.png"));
  if (text.open(QIODevice::WriteOnly)) text.write("not a picture at all");
  return {
      {"a named pipe", d.filePath("pipe.png"), PickRefusal::notAccepted, true},
      {"a device", QStringLiteral("/dev/zero"), PickRefusal::notAccepted, true},
      {"a folder", d.filePath("folder.png"), PickRefusal::notAccepted, true},
      {"a dangling link", d.filePath("dangling.png"), PickRefusal::notAccepted, true},
      {"an empty file", d.filePath("empty.png"), PickRefusal::notAccepted, true},
      {"a file past the size limit", d.filePath("scan.png"), PickRefusal::tooLarge, true},
      {"a renamed non-image", d.filePath("notes.png"), PickRefusal::notAccepted, false},
  };
}

}  // namespace tenvora::test
