#pragma once
#include <QString>

#include <memory>

namespace tenvora {

// Opens an exported file with its default application, or shows it in its folder. Each says
// whether the platform took the request.
class ExportedFileOpener {
 public:
  virtual ~ExportedFileOpener() = default;
  virtual bool openFile(const QString& path) = 0;
  virtual bool revealInFolder(const QString& path) = 0;
};

// Windows: Explorer with "/select," and the path in backslashes. Elsewhere: the desktop's file
// manager over D-Bus with the file selected, else the folder opened.
std::shared_ptr<ExportedFileOpener> desktopFileOpener();

// The two arguments Explorer is started with to show a file selected.
QStringList explorerSelectArguments(const QString& path);

}  // namespace tenvora
