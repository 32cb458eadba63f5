#include "app/links/SingleInstanceLinks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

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
    if (isAppLink(arguments[i]) && arguments[i].size() <= kMaxMessageBytes) return arguments[i].toStdString();
  }
  return std::nullopt;
}

QString SingleInstanceLinks::serverName(const QString& productFolder) {
  const QByteArray user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME", "user")).toUtf8();
  const QByteArray folder = QDir(productFolder).absolutePath().toUtf8();
  const QByteArray digest = QCryptographicHash::hash(user + '\0' + folder, QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("tenvora-%1").arg(QString::fromLatin1(digest));
}

SingleInstanceLinks::SingleInstanceLinks(QString name, std::optional<std::string> startLink)
    : name_(std::move(name)), startLink_(std::move(startLink)) {}

SingleInstanceLinks::~SingleInstanceLinks() = default;

bool SingleInstanceLinks::forward(const QString& name, const std::optional<std::string>& link) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  const QByteArray message = link ? QByteArray(kLinkPrefix) + QByteArray::fromStdString(*link) : QByteArray(kRaise);
  socket.write(message + '\n');
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
  return true;
}

std::unique_ptr<SingleInstanceLinks> SingleInstanceLinks::claim(const QString& name,
                                                                std::optional<std::string> startLink, Role& role) {
  if (forward(name, startLink)) {
    role = Role::forwarded;
    return nullptr;
  }
  role = Role::primary;
  std::unique_ptr<SingleInstanceLinks> links(new SingleInstanceLinks(name, std::move(startLink)));
  if (!links->startListening()) consoleLine("⚠️ Another start cannot reach this instance: the link socket is unavailable");
  return links;
}

bool SingleInstanceLinks::startListening() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left by an instance that crashed answers nobody (forward failed): take its place.
  QLocalServer::removeServer(name_);
  if (!server_->listen(name_)) return false;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstanceLinks::onConnection);
  return true;
}

bool SingleInstanceLinks::isListening() const { return server_ && server_->isListening(); }

Subscription SingleInstanceLinks::listen(std::function<void(const std::string&)> onLink) {
  return links_.subscribe(std::move(onLink));
}

void SingleInstanceLinks::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (guard) onReadable(guard);
    });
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
  socket->disconnectFromServer();
  handleMessage(line);
}

void SingleInstanceLinks::handleMessage(const QByteArray& line) {
  if (line == kRaise) {
    if (onRaise_) onRaise_();
    return;
  }
  if (!line.startsWith(kLinkPrefix)) return;
  const std::string link = line.mid(int(sizeof(kLinkPrefix)) - 1).toStdString();
  if (!parseInviteLink(link)) return;  // only invitations of this application are acted on
  if (onRaise_) onRaise_();
  links_.publish(link);
}

}  // namespace tenvora
