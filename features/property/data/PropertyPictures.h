#pragma once
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/data/sync/FileRefs.h"

namespace tenvora {

// The local picture folders of nodes: <Pictures>/"Property Files"/<node id>. Paths come from the node's id only
// when it is a UUID and from file names only when they are plain names, and every path is checked to lie inside
// the Pictures tree before anything is created, written or deleted there.
class PropertyPictures {
 public:
  explicit PropertyPictures(QString picturesRoot);

  const QString& root() const { return root_; }
  // The node's folder, created when missing; none for an id that is no UUID or a folder outside the tree.
  std::optional<QString> folderOf(const std::string& propertyId, bool create) const;
  // The path of `fileName` in the node's folder; none when either is unsafe.
  std::optional<QString> fileIn(const std::string& propertyId, const QString& fileName, bool create) const;
  // Deletes the node's own local copies among `entries`; URLs and any other path are logged and left.
  void deleteLocalFiles(const std::vector<std::string>& entries, const std::string& propertyId) const;
  // The same for the local copies of another record's field (a tenant's or a contract's files in a cascade).
  void deleteRecordFiles(FileField field, const std::string& recordId, const std::vector<std::string>& entries) const;
  // Deletes every file directly in the node's folder that `keep` does not name.
  void collectStaleImages(const std::vector<std::string>& keep, const std::string& propertyId) const;

 private:
  QString root_;
};

}  // namespace tenvora
