/*
 * Recognises contract documents by their leading bytes and loads them from disk, either through a
 * stored address or through a path the user picked. A stored address has to resolve to a file
 * inside one of two product folders before it is opened; otherwise the reader answers with an
 * empty optional instead of a failure. A picked path skips the folder rule but has its content
 * checked. Both ways apply the same size limit.
 */
#include "features/lease/domain/ContractDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <utility>

#include "core/platform/PickedFile.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

ContractDocumentKind contractDocumentKindOf(const QByteArray& bytes) {
  if (bytes.startsWith("%PDF")) return ContractDocumentKind::pdf;
  // The size test keeps both index reads in bounds. Without the casts, a signed char holding 0xFF
  // would compare as -1 and never match.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
    return ContractDocumentKind::jpeg;
  if (bytes.startsWith(QByteArray::fromHex("89504E47"))) return ContractDocumentKind::png;
  return ContractDocumentKind::unknown;
}

std::optional<QString> localContractDocumentPath(const QString& address) {
  if (address.isEmpty()) return std::nullopt;
  QString path = address;
  if (path.startsWith("file://")) path = QUrl(path).toLocalFile();
  if (!QFileInfo(path).isFile()) return std::nullopt;
  const QDir root(productFolder());
  for (const char* folder : {"Pictures/contracts", "Pictures/Contract Files"}) {
    const QString dir = root.filePath(QString::fromUtf8(folder));
    if (!QFileInfo::exists(dir)) continue;
    if (auto inside = canonicalInside(dir, path); inside && QFileInfo(*inside).isFile()) return inside;
  }
  return std::nullopt;
}

namespace {
Result<QByteArray> readCapped(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Failure::cache("cannot read " + QFileInfo(path).fileName().toStdString());
  // Checked before readAll, so an oversized file is never loaded into memory. A file of exactly
  // 26,214,400 bytes still passes.
  if (file.size() > kMaxContractDocumentBytes) return Failure::cache("file too large");
  return file.readAll();
}
}  // namespace

QCoro::Task<Result<std::optional<QByteArray>>> LocalContractDocuments::read(QString address, std::shared_ptr<CancelToken>) {
  const auto path = localContractDocumentPath(address);
  if (!path) co_return std::optional<QByteArray>();
  auto bytes = readCapped(*path);
  if (!bytes) co_return bytes.failure();
  co_return std::optional<QByteArray>(bytes.value());
}

QCoro::Task<Result<QByteArray>> readPickedContractDocument(QString path) {
  auto read = readPickedFile(std::move(path), kMaxContractDocumentBytes, [](const QByteArray& bytes) {
    // Only unknown is turned away, so a kind added to contractDocumentKindOf is accepted here as
    // well.
    return contractDocumentKindOf(bytes) != ContractDocumentKind::unknown;
  });
  const PickedFile picked = co_await std::move(read);
  if (!picked.refusal) co_return picked.bytes;
  co_return Failure::cache(*picked.refusal == PickRefusal::tooLarge ? "file too large" : "not a PDF, JPEG or PNG file");
}

}  // namespace tenvora
