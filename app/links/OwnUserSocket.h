#pragma once
#include <QString>

#include <optional>

namespace tenvora {

// Who may be the running instance: only a process of this user, behind a name only this user can reach.
enum class SocketEntry { none, ours, foreign };

// What is at `path` (never following a link): nothing, an entry of this user's, or another account's.
SocketEntry socketEntryAt(const QString& path);
// A folder of this user's that no one else may open (not a link, mode 0700 or tighter).
bool isPrivateFolder(const QString& path);
// `path` made (with its parents) and kept private; none when it is not this user's alone.
std::optional<QString> privateFolder(const QString& path);
// The user of the process at the other end of a connected local socket; none when unknown.
std::optional<unsigned> peerUserOf(qintptr socketDescriptor);
// This process's user.
unsigned thisUser();
// Longest socket path the system takes (its address field, less the terminating zero).
qsizetype maxSocketPathBytes();

}  // namespace tenvora
