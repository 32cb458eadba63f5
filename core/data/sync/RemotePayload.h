#pragma once
#include <QCoroTask>

#include <memory>
#include <string>

#include "core/data/sync/FileSync.h"
#include "core/data/sync/SyncPorts.h"
#include "core/data/sync/SyncReport.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The row of a queued record as it is to be sent now, rebuilt from the local record.
struct RemotePayload {
  enum class Kind {
    row,    // send `row`
    gone,   // no local record: nothing to send
    defer,  // a parent or related record is not ready, or the local read failed: keep the job
  };
  Kind kind = Kind::gone;
  Json row;
  FileWork files;
  std::string reason;  // why it is deferred
};

// Builds backend rows from local records: parents checked first (locally, and among the records this run held
// back), files uploaded through FileSync.
class RemotePayloadBuilder {
 public:
  RemotePayloadBuilder(SyncStore& store, FileSync& files, const SyncReport& report, std::shared_ptr<Clock> clock,
                       SyncPause pause);

  QCoro::Task<RemotePayload> buildRemotePayload(std::string table, std::string entityId);

 private:
  // Why `parentTable`/`parentId` is not ready, or empty when it is.
  std::string parentProblem(const std::string& parentTable, const std::string& parentId);

  SyncStore& store_;
  FileSync& files_;
  const SyncReport& report_;
  std::shared_ptr<Clock> clock_;
  SyncPause pause_;
};

// The pauses between the local look-ups of a payment's agreement.
inline constexpr std::chrono::milliseconds kAgreementRetryPauses[] = {std::chrono::milliseconds(50),
                                                                      std::chrono::milliseconds(100)};

}  // namespace tenvora
