/*
 * Tells who owns a path or the far end of a local socket by asking the system and comparing user
 * ids with this process's effective one. Paths are read with lstat, so a link is judged by its own
 * owner and type.
 */
#include "app/links/OwnUserSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tenvora {

unsigned thisUser() { return static_cast<unsigned>(geteuid()); }

SocketEntry socketEntryAt(const QString& path) {
  struct stat st {};
  if (lstat(QFile::encodeName(path).constData(), &st) != 0) return SocketEntry::none;
  return st.st_uid == geteuid() ? SocketEntry::ours : SocketEntry::foreign;
}

bool isPrivateFolder(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  // The mask 077 covers group and others: 0700 & 077 is 0 and passes, 0750 & 077 is 050 and fails.
  // A link fails S_ISDIR even when it points to a folder of ours.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::optional<QString> privateFolder(const QString& path) {
  const QString absolute = QDir(path).absolutePath();
  if (!QFileInfo::exists(absolute) && !QDir().mkpath(absolute)) return std::nullopt;
  // A folder of ours made with a looser mode is tightened; anyone else's is left as it is.
  if (socketEntryAt(absolute) == SocketEntry::ours) chmod(QFile::encodeName(absolute).constData(), 0700);
  // Decides by what is on disk now, so a chmod that failed still ends in nullopt.
  if (!isPrivateFolder(absolute)) return std::nullopt;
  return absolute;
}

std::optional<unsigned> peerUserOf(qintptr socketDescriptor) {
  if (socketDescriptor < 0) return std::nullopt;
#if defined(SO_PEERCRED)
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
  return static_cast<unsigned>(cred.uid);
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (getpeereid(int(socketDescriptor), &uid, &gid) != 0) return std::nullopt;
  return static_cast<unsigned>(uid);
#endif
}

// On Linux sun_path has 108 bytes, so this gives 107.
qsizetype maxSocketPathBytes() { return qsizetype(sizeof(sockaddr_un::sun_path)) - 1; }

}  // namespace tenvora
