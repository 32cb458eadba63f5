#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "features/auth/domain/IncomingLinkSource.h"

class QLocalServer;
class QLocalSocket;

namespace tenvora {

// One running instance per user and product folder. The first start listens on a local socket
// that only the same user may open; a later start hands its link to it (or asks it to come to the
// front) and ends. Links reach the running instance's listeners only as parseInviteLink accepts
// them; anything else arriving on the socket is dropped.
class SingleInstanceLinks final : public QObject, public IncomingLinkSource {
  Q_OBJECT
 public:
  // Longest message read from a second start; a longer one is dropped unread.
  static constexpr qsizetype kMaxMessageBytes = 8192;
  static constexpr int kConnectTimeoutMs = 1000;

  // The first command-line argument (after the program) that is a tenvora:// link.
  static std::optional<std::string> startLinkFrom(const QStringList& arguments);
  // The socket name for this user and product folder.
  static QString serverName(const QString& productFolder);

  enum class Role { primary, forwarded };
  // Forwards to a running instance when there is one (Role::forwarded: the caller ends with 0);
  // otherwise becomes the running instance and listens.
  static std::unique_ptr<SingleInstanceLinks> claim(const QString& name, std::optional<std::string> startLink,
                                                    Role& role);

  ~SingleInstanceLinks() override;

  Subscription listen(std::function<void(const std::string&)> onLink) override;
  std::optional<std::string> initialLink() override { return startLink_; }
  // A second start without a link asks for the window.
  void setOnRaise(std::function<void()> onRaise) { onRaise_ = std::move(onRaise); }
  bool isListening() const;

  // Sends one message to the running instance; false when none answers.
  static bool forward(const QString& name, const std::optional<std::string>& link);

 private:
  SingleInstanceLinks(QString name, std::optional<std::string> startLink);
  bool startListening();
  void onConnection();
  void onReadable(QLocalSocket* socket);
  void handleMessage(const QByteArray& line);

  QString name_;
  std::optional<std::string> startLink_;
  QLocalServer* server_ = nullptr;
  Broadcast<std::string> links_;
  std::function<void()> onRaise_;
};

}  // namespace tenvora
