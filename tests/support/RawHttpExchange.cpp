/*
 * Writes the request's bytes unchanged to a loopback socket, gathers the answer until the socket
 * disconnects, then splits it by hand into a status and a body.
 */
#include "tests/support/RawHttpExchange.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include "tests/support/EventLoop.h"

namespace tenvora::test {

std::pair<int, std::string> rawHttpExchange(int port, const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {0, {}};
  socket.write(request.data(), static_cast<qint64>(request.size()));
  QByteArray answer;
  waitUntil([&] {
    answer += socket.readAll();
    return socket.state() == QAbstractSocket::UnconnectedState;
  });
  // Takes what is still buffered once the wait has ended.
  answer += socket.readAll();
  const qsizetype split = answer.indexOf("\r\n\r\n");
  const QList<QByteArray> status = answer.left(answer.indexOf("\r\n")).split(' ');
  // "HTTP/1.1 404 Not Found" splits into a second word of 404. Without a blank line the body is
  // empty.
  return {status.size() > 1 ? status[1].toInt() : 0, split < 0 ? std::string() : answer.mid(split + 4).toStdString()};
}

}  // namespace tenvora::test
