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

// One running instance per user and product folder. The first start listens on a local socket in a
// folder only this user can open; a later start hands its link to it (or asks it to come to the front)
// and ends. Both ends check that the other is a process of this user before a link goes or is taken:
// the link carries the invited account's tokens. Links reach the running instance's listeners only as
// parseInviteLink accepts them; anything else arriving on the socket is dropped.
class SingleInstanceLinks final : public QObject, public IncomingLinkSource {
  Q_OBJECT
 public:
  // Longest message read from a second start; a longer one is dropped unread.
  static constexpr qsizetype kMaxMessageBytes = 8192;
  static constexpr int kConnectTimeoutMs = 1000;

  // The first command-line argument (after the program) that is a tenvora:// link.
  static std::optional<std::string> startLinkFrom(const QStringList& arguments);
  // The socket's file name for this user and product folder.
  static QString serverName(const QString& productFolder);
  // Where the socket may be, in the order tried: the runtime folder when it is this user's alone, then a
  // private folder inside the product folder. A path the system cannot take as a socket name is left out.
  static QStringList socketPaths(const QString& productFolder,
                                 const QString& runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR"));

  enum class Role { primary, forwarded };
  // Forwards to a running instance of this user at one of `paths` (Role::forwarded: the caller ends
  // with 0); otherwise becomes the running instance and listens at the first path it may.
  static std::unique_ptr<SingleInstanceLinks> claim(const QStringList& paths, std::optional<std::string> startLink,
                                                    Role& role);

  ~SingleInstanceLinks() override;

  Subscription listen(std::function<void(const std::string&)> onLink) override;
  std::optional<std::string> initialLink() override { return startLink_; }
  // A second start without a link asks for the window.
  void setOnRaise(std::function<void()> onRaise) { onRaise_ = std::move(onRaise); }
  bool isListening() const;
  // The socket listened on; empty when none.
  QString listeningPath() const;

  // Sends one message to the running instance of this user; false when none answers.
  static bool forward(const QStringList& paths, const std::optional<std::string>& link);

 private:
  explicit SingleInstanceLinks(std::optional<std::string> startLink);
  bool startListening(const QStringList& paths);
  void onConnection();
  void onReadable(QLocalSocket* socket);
  void handleMessage(const QByteArray& line);

  std::optional<std::string> startLink_;
  QLocalServer* server_ = nullptr;
  Broadcast<std::string> links_;
  std::function<void()> onRaise_;
};

}  // namespace tenvora
