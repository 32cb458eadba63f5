/*
 * Hands exported files to the desktop through one stateless opener shared by the whole process.
 * Which way a file is shown in its folder is settled at build time, and off Windows also at run
 * time, by whether a file manager answers on the session bus.
 */
#include "core/platform/ExportedFileOpener.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tenvora {
namespace {

class DesktopFileOpener final : public ExportedFileOpener {
 public:
  bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

  bool revealInFolder(const QString& path) override {
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer.exe"), explorerSelectArguments(path));
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                             QStringLiteral("org.freedesktop.FileManager1"), bus);
      if (manager.isValid()) {
        const QDBusMessage reply = manager.call(QStringLiteral("ShowItems"),
                                                QStringList{QUrl::fromLocalFile(path).toString()}, QString());
        // Only a proper reply counts as shown. An error reply, for instance from a file manager
        // that lacks this method, falls through to opening the folder.
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
      }
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
  }
};

}  // namespace

QStringList explorerSelectArguments(const QString& path) {
  QString native = path;
  // "C:/out/a.pdf" becomes "C:\out\a.pdf".
  native.replace('/', '\\');
  return {QStringLiteral("/select,"), native};
}

std::shared_ptr<ExportedFileOpener> desktopFileOpener() {
  static auto opener = std::make_shared<DesktopFileOpener>();
  return opener;
}

}  // namespace tenvora
