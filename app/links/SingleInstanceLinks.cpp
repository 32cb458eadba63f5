/*
 * Makes one process the receiver of links and turns later starts into senders. claim() first tries
 * forward() over the paths in order; when no path takes the message, startListening() opens a
 * QLocalServer on the first one it can. A message is a single line, RAISE or LINK with the link
 * behind it, written by forwardTo() and passed on arrival from onConnection() through onReadable()
 * to handleMessage(). Sender and receiver only meet if serverName() gives them the same name, so
 * its inputs must stay the same for both.
 */
#include "app/links/SingleInstanceLinks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "app/links/OwnUserSocket.h"
#include "core/foundation/AppLog.h"
#include "features/auth/domain/InviteLink.h"

namespace tenvora {
namespace {

constexpr char kLinkPrefix[] = "LINK ";
constexpr char kRaise[] = "RAISE";

bool isAppLink(const QString& argument) {
  return argument.startsWith(QString::fromLatin1(kInviteLinkScheme) + "://", Qt::CaseInsensitive);
}

}  // namespace

std::optional<std::string> SingleInstanceLinks::startLinkFrom(const QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i) {
    // A link over the limit is passed over and the search goes on, so a later, shorter one can
    // still be taken.
    if (isAppLink(arguments[i]) && arguments[i].size() <= kMaxMessageBytes) return arguments[i].toStdString();
  }
  return std::nullopt;
}

QString SingleInstanceLinks::serverName(const QString& productFolder) {
  const QByteArray user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME", "user")).toUtf8();
  // Relative and absolute spellings of one folder must give one name, or two starts would miss
  // each other.
  const QByteArray folder = QDir(productFolder).absolutePath().toUtf8();
  // The zero byte keeps the parts apart: without it, user a with folder /b/c and user a/b with
  // folder /c would hash alike. Keeping 16 of the 64 hex digits makes a name of 8 + 16 = 24
  // characters, which leaves room under the socket path limit.
  const QByteArray digest = QCryptographicHash::hash(user + '\0' + folder, QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("tenvora-%1").arg(QString::fromLatin1(digest));
}

QStringList SingleInstanceLinks::socketPaths(const QString& productFolder, const QString& runtimeFolder) {
  QStringList folders;
  // An unset runtime folder arrives empty and fails this check, leaving the product folder's
  // .instance as the only candidate.
  if (isPrivateFolder(runtimeFolder)) folders << QDir(runtimeFolder).absolutePath();
  if (auto own = privateFolder(QDir(productFolder).filePath(QStringLiteral(".instance")))) folders << *own;
  QStringList paths;
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(serverName(productFolder));
    // The system's limit counts bytes of the encoded path, not characters, and one accented letter
    // can take two bytes in UTF-8.
    if (QFile::encodeName(path).size() <= maxSocketPathBytes()) paths << path;
    else appLog("Instance socket skipped: its path is too long for a socket name", LogLevel::info);
  }
  return paths;
}

SingleInstanceLinks::SingleInstanceLinks(std::optional<std::string> startLink) : startLink_(std::move(startLink)) {}

// server_ is a child of this object, so QObject's destructor deletes it.
SingleInstanceLinks::~SingleInstanceLinks() = default;

namespace {

void logForeign(const QString& path) {
  appLog("Instance socket " + path.toStdString() + " belongs to another user: not this user's running instance",
         LogLevel::warning);
}

// Sends the message to the instance at `path` when it is a process of this user.
bool forwardTo(const QString& path, const QByteArray& message) {
  const SocketEntry entry = socketEntryAt(path);
  if (entry == SocketEntry::none) return false;
  if (entry == SocketEntry::foreign) {
    logForeign(path);
    return false;
  }
  QLocalSocket socket;
  socket.connectToServer(path);
  // The waits block on purpose: claim() runs before the application's event loop, so nothing else
  // would drive the socket.
  if (!socket.waitForConnected(SingleInstanceLinks::kConnectTimeoutMs)) return false;
  // peerUserOf() may give nullopt, which never equals a number, so a peer that cannot be
  // identified is refused too.
  if (peerUserOf(socket.socketDescriptor()) != thisUser()) {
    socket.abort();
    logForeign(path);
    return false;
  }
  // The newline ends the message; onReadable() does not act until it has arrived.
  socket.write(message + '\n');
  if (!socket.waitForBytesWritten(SingleInstanceLinks::kConnectTimeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState)
    socket.waitForDisconnected(SingleInstanceLinks::kConnectTimeoutMs);
  // True means the bytes were written; no answer from the other side is read.
  return true;
}

}  // namespace

bool SingleInstanceLinks::forward(const QStringList& paths, const std::optional<std::string>& link) {
  const QByteArray message = link ? QByteArray(kLinkPrefix) + QByteArray::fromStdString(*link) : QByteArray(kRaise);
  for (const QString& path : paths)
    if (forwardTo(path, message)) return true;
  return false;
}

std::unique_ptr<SingleInstanceLinks> SingleInstanceLinks::claim(const QStringList& paths,
                                                                std::optional<std::string> startLink, Role& role) {
  // Forwarding must come first: startListening() removes this user's entry at a path, which would
  // cut off a running instance still answering there.
  if (forward(paths, startLink)) {
    role = Role::forwarded;
    return nullptr;
  }
  role = Role::primary;
  std::unique_ptr<SingleInstanceLinks> links(new SingleInstanceLinks(std::move(startLink)));
  // Failing to listen does not stop the start: the role stays primary and the object still gives
  // its initialLink().
  if (!links->startListening(paths))
    appLog("No instance socket could be opened: a later start cannot hand its link to this one", LogLevel::warning);
  return links;
}

bool SingleInstanceLinks::startListening(const QStringList& paths) {
  for (const QString& path : paths) {
    // Another user's entry is never removed nor answered for; the next folder is tried.
    if (socketEntryAt(path) == SocketEntry::foreign) continue;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an instance of ours that crashed answers nobody (forward failed): take its place.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
      appLog("Instance socket " + path.toStdString() + " cannot be opened: " + server->errorString().toStdString(),
             LogLevel::info);
      // server_ is assigned only after listen() succeeds, so nothing points at the attempt deleted
      // here.
      delete server;
      continue;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceLinks::onConnection);
    if (path != paths.front()) appLog("Instance socket opened at " + path.toStdString(), LogLevel::info);
    return true;
  }
  return false;
}

bool SingleInstanceLinks::isListening() const { return server_ && server_->isListening(); }

QString SingleInstanceLinks::listeningPath() const { return isListening() ? server_->fullServerName() : QString(); }

Subscription SingleInstanceLinks::listen(std::function<void(const std::string&)> onLink) {
  // Brings only links sent by later starts; the link of this process's own start comes from
  // initialLink().
  return links_.subscribe(std::move(onLink));
}

void SingleInstanceLinks::onConnection() {
  // Several connections may be waiting by the time the signal is handled, so the queue is emptied
  // until it gives null.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (peerUserOf(socket->socketDescriptor()) != thisUser()) {
      appLog("Instance socket: a process of another user connected; dropped unread", LogLevel::warning);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (guard) onReadable(guard);
    });
    // Bytes that came before readyRead was connected may bring no further signal, so they are read
    // at once.
    if (socket->bytesAvailable() > 0) onReadable(socket);
  }
}

void SingleInstanceLinks::onReadable(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    // A message with no end within the bound is not one of ours.
    if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxMessageBytes + 1).trimmed();
  // One connection carries one message: it is closed after the first full line.
  socket->disconnectFromServer();
  handleMessage(line);
}

void SingleInstanceLinks::handleMessage(const QByteArray& line) {
  if (line == kRaise) {
    // onRaise_ is empty until setOnRaise() is called, and the request is then ignored.
    if (onRaise_) onRaise_();
    return;
  }
  if (!line.startsWith(kLinkPrefix)) return;
  // sizeof counts the terminating zero, so 6 - 1 = 5 bytes are skipped: the four letters and the
  // space.
  const std::string link = line.mid(int(sizeof(kLinkPrefix)) - 1).toStdString();
  if (!parseInviteLink(link)) return;  // only invitations of this application are acted on
  if (onRaise_) onRaise_();
  links_.publish(link);
}

}  // namespace tenvora
