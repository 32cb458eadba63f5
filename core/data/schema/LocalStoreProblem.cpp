/*
 * Finds the first thing that keeps the local store from opening and renames the affected files out
 * of the way. findLocalStoreProblem looks at the folder, then the database, then the queue, and
 * describes the first problem in a LocalStoreProblem; moveStoreAside takes that description and
 * acts on its paths alone. A queue holding unsent writes travels with a faulty database through
 * queuePath. The files must not be open while they are renamed, so both calls belong before the
 * store is opened.
 */
#include "core/data/schema/LocalStoreProblem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/data/schema/LocalDatabase.h"
#include "core/foundation/AppLog.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {
namespace {

constexpr const char* kQueueFileName = "offline_request_queue.sqlite";

// Zero padding gives a fixed width, so names made from these stamps sort by time.
QString stamp(const DateTime& now) {
  return QStringLiteral("%1%2%3-%4%5%6")
      .arg(now.year(), 4, 10, QChar('0'))
      .arg(now.month(), 2, 10, QChar('0'))
      .arg(now.day(), 2, 10, QChar('0'))
      .arg(now.hour(), 2, 10, QChar('0'))
      .arg(now.minute(), 2, 10, QChar('0'))
      .arg(now.second(), 2, 10, QChar('0'));
}

// "tenvora.db" -> "tenvora.aside-20261217-105600.db", with "-2" and so on when that name is taken.
QString asideName(const QString& path, const QString& when) {
  // completeBaseName() keeps all but the last extension: "a.b.db" splits into "a.b" and "db".
  const QFileInfo info(path);
  const QString base = info.completeBaseName(), suffix = info.suffix();
  for (int n = 1;; ++n) {
    const QString tag = n == 1 ? when : QStringLiteral("%1-%2").arg(when).arg(n);
    const QString name = QStringLiteral("%1.aside-%2%3").arg(base, tag, suffix.isEmpty() ? QString() : "." + suffix);
    const QString candidate = info.dir().filePath(name);
    bool free = true;
    // A name counts as free only when the main file and both companions are unused, since all
    // three take the same stem. SQLite finds a WAL by adding "-wal" to the database name, so the
    // set stays usable only if the names keep matching.
    for (const char* part : {"", "-wal", "-shm"})
      free = free && !QFileInfo::exists(candidate + part);
    if (free) return candidate;
  }
}

// One database file with its companions; each rename is checked, none overwrites.
VoidResult moveOne(const QString& path, const QString& when, std::vector<QString>& moved) {
  const QString target = asideName(path, when);
  for (const char* part : {"", "-wal", "-shm"}) {
    const QString from = path + part;
    const QFileInfo info(from);
    // Companions are often absent and are skipped. A link whose target is gone does not "exist"
    // but still occupies the name, so it is moved too.
    if (!info.exists() && !info.isSymLink()) continue;
    const QString to = target + part;
    // The path can be a folder when the problem is isDirectory.
    const bool ok = info.isDir() ? QDir().rename(from, to) : QFile::rename(from, to);
    if (!ok) return Failure::cache("Could not rename " + from.toStdString() + " to " + to.toStdString());
    moved.push_back(to);
  }
  return {};
}

}  // namespace

std::optional<LocalStoreProblem> findLocalStoreProblem() {
  auto folder = ensureProductFolder();
  if (!folder) {
    LocalStoreProblem p;
    p.where = LocalStoreProblem::Where::productFolder;
    p.path = productFolderPath();
    p.detail = folder.failure().message;
    return p;
  }
  const QDir dir(folder.value());
  const QString database = dir.filePath(QString::fromUtf8(kLocalDatabaseFileName));
  const QString queue = dir.filePath(QString::fromUtf8(kQueueFileName));
  if (auto check = checkLocalDatabaseFile(database.toStdString())) {
    LocalStoreProblem p{LocalStoreProblem::Where::database, database, check.problem, check.detail, std::nullopt, {}};
    // With no writes, or a queue that cannot be counted, queuePath stays empty and moveStoreAside
    // leaves the queue where it is.
    if (auto writes = countQueuedWrites(queue.toStdString()); writes && *writes > 0) {
      p.unsentWrites = writes;
      p.queuePath = queue;
    }
    return p;
  }
  if (auto check = checkQueueFile(queue.toStdString()))
    return LocalStoreProblem{LocalStoreProblem::Where::queue, queue, check.problem, check.detail, check.unsentWrites,
                             {}};
  return std::nullopt;
}

Result<std::vector<QString>> moveStoreAside(const LocalStoreProblem& problem, const DateTime& now) {
  if (problem.where == LocalStoreProblem::Where::productFolder)
    return Failure::cache("The product folder itself cannot be moved aside");
  // One stamp serves both files, so a database and its queue can be recognised as a pair
  // afterwards.
  const QString when = stamp(now);
  std::vector<QString> moved;
  if (auto ok = moveOne(problem.path, when, moved); !ok) return ok.failure();
  if (!problem.queuePath.isEmpty())
    if (auto ok = moveOne(problem.queuePath, when, moved); !ok) return ok.failure();
  for (const auto& path : moved) appLog("🧹 Set aside " + path.toStdString(), LogLevel::warning);
  return moved;
}

}  // namespace tenvora
