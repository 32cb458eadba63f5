/*
 * Runs keychain jobs as coroutines, each with a time limit, and falls back to memory. Until
 * available_ is set, an operation first stores a probe entry to decide it; read, write and remove
 * all ask for that answer first, so one run uses either the keychain or fallback_, not a mix.
 * After the decision a keychain error or time-out is returned as a failure, and values do not move
 * to memory.
 */
#include "core/platform/SecureStoreKeychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include "core/foundation/AppLog.h"
#include "core/platform/SecureStoreChunked.h"

namespace tenvora {
namespace {

constexpr auto kProbeKey = "tenvora_keychain_probe";

// Copy of a job's result, readable after the job itself is handed over for deletion.
struct JobOutcome {
  QKeychain::Error error = QKeychain::NoError;
  QString errorText;
  QByteArray data;
};

// Runs a job to its end or to the time limit. The job may finish inside start() on some back ends,
// so the end is watched before starting. A job past the limit is left to end on its own and then
// frees itself; its answer no longer counts.
template <class JobT>
QCoro::Task<JobOutcome> runJob(std::unique_ptr<JobT> job, std::chrono::milliseconds timeout) {
  // The job must survive its finished signal, because its error and data are read below.
  job->setAutoDelete(false);
  auto done = std::make_shared<bool>(false);
  QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [done] { *done = true; });
  job->start();
  // If start() already ended the job, the signal has passed and waiting for it would only run into
  // the time limit.
  if (!*done && !co_await qCoro(job.get(), &QKeychain::Job::finished, timeout)) {
    job->setAutoDelete(true);
    if (*done) job->deleteLater();  // ended between the time-out and now
    // Ownership is given up without deleting, because a job that is still running must not be
    // destroyed here.
    job.release();
    co_return JobOutcome{QKeychain::OtherError, QStringLiteral("the keychain did not answer in time"), {}};
  }
  JobOutcome outcome{job->error(), job->errorString(), {}};
  if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>) outcome.data = job->binaryData();
  // deleteLater() rather than a direct delete, as this code may be resumed from inside the job's
  // own finished signal.
  job.release()->deleteLater();
  co_return outcome;
}

Failure storageFailure(const JobOutcome& o) {
  return Failure::cache("Secure storage error: " + o.errorText.toStdString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

QCoro::Task<bool> KeychainSecureStore::isKeychainBacked() {
  if (!available_) {
    // Storing a value is the check: a locked keyring answers reads of missing keys but cannot store.
    auto write = std::make_unique<QKeychain::WritePasswordJob>(service_);
    write->setKey(QString::fromLatin1(kProbeKey));
    write->setBinaryData(QByteArrayLiteral("1"));
    const auto outcome = co_await runJob(std::move(write), timeout_);
    // Checked again after the wait: operations that began together may each run a probe, and the
    // first answer must stand for all of them.
    if (!available_) {
      available_ = outcome.error == QKeychain::NoError;
      if (*available_) {
        auto remove = std::make_unique<QKeychain::DeletePasswordJob>(service_);
        remove->setKey(QString::fromLatin1(kProbeKey));
        co_await runJob(std::move(remove), timeout_);
      } else {
        appLog("No system keychain available (" + outcome.errorText.toStdString() +
                   "); session values are kept in memory for this run",
               LogLevel::warning);
      }
    }
  }
  co_return *available_;
}

QCoro::Task<Result<std::optional<std::string>>> KeychainSecureStore::read(std::string key) {
  if (!co_await isKeychainBacked()) co_return co_await fallback_.read(std::move(key));
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
  job->setKey(QString::fromStdString(key));
  const auto outcome = co_await runJob(std::move(job), timeout_);
  // Not an error here: the interface answers a missing key with none.
  if (outcome.error == QKeychain::EntryNotFound) co_return std::optional<std::string>{};
  if (outcome.error != QKeychain::NoError) co_return storageFailure(outcome);
  co_return std::optional<std::string>{outcome.data.toStdString()};
}

QCoro::Task<VoidResult> KeychainSecureStore::write(std::string key, std::string value) {
  if (!co_await isKeychainBacked()) co_return co_await fallback_.write(std::move(key), std::move(value));
  auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
  job->setKey(QString::fromStdString(key));
  job->setBinaryData(QByteArray::fromStdString(value));
  const auto outcome = co_await runJob(std::move(job), timeout_);
  if (outcome.error != QKeychain::NoError) co_return storageFailure(outcome);
  co_return VoidResult{};
}

QCoro::Task<VoidResult> KeychainSecureStore::remove(std::string key) {
  if (!co_await isKeychainBacked()) co_return co_await fallback_.remove(std::move(key));
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
  job->setKey(QString::fromStdString(key));
  const auto outcome = co_await runJob(std::move(job), timeout_);
  if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) co_return storageFailure(outcome);
  co_return VoidResult{};
}

std::shared_ptr<SecureStore> createPlatformSecureStore() {
  // Splitting sits outside the keychain store, so the manifest and each part are entries of their
  // own, and the memory fallback receives values already split.
  return std::make_shared<ChunkedSecureStore>(std::make_shared<KeychainSecureStore>());
}

}  // namespace tenvora
