#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/foundation/Result.h"

class QWidget;

namespace tenvora {

class CancelToken;

// What a contract document is, told from its first bytes (never from its name).
enum class ContractDocumentKind { pdf, jpeg, png, unknown };
ContractDocumentKind contractDocumentKindOf(const QByteArray& bytes);
inline bool isImageDocument(ContractDocumentKind kind) {
  return kind == ContractDocumentKind::jpeg || kind == ContractDocumentKind::png;
}

// The largest contract document read from a file or the backend.
inline constexpr qint64 kMaxContractDocumentBytes = 25 * 1024 * 1024;

// A stored document address as a readable local file: only our own copies inside the product folder
// ("Pictures/contracts/<id>", "Pictures/Contract Files/<id>"). Anything else counts as missing.
std::optional<QString> localContractDocumentPath(const QString& address);

// Reads a stored contract document: a local copy by the rule above, or an https address of the backend's
// contract storage, signed in and with a time-out. An address of any other kind gives no bytes (no failure);
// a storage or file error is a failure.
class ContractDocumentSource {
 public:
  virtual ~ContractDocumentSource() = default;
  // `cancel` ends a running download early (a failure).
  virtual QCoro::Task<Result<std::optional<QByteArray>>> read(QString address,
                                                              std::shared_ptr<CancelToken> cancel = {}) = 0;
};

// Reads the local copies only; remote addresses give no bytes.
class LocalContractDocuments : public ContractDocumentSource {
 public:
  QCoro::Task<Result<std::optional<QByteArray>>> read(QString address, std::shared_ptr<CancelToken> cancel = {}) override;
};

// The user's pick of one contract file (pdf, jpg, jpeg, png); none when cancelled. Tests replace it.
class ContractDocumentPicker {
 public:
  virtual ~ContractDocumentPicker() = default;
  virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* context) = 0;
};

// The bytes of a picked file when it is a PDF, JPEG or PNG by content and within the size limit; checked before it
// is read, and read off the UI thread.
QCoro::Task<Result<QByteArray>> readPickedContractDocument(QString path);

}  // namespace tenvora
