#include "core/data/repository/ReaderJob.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <string>

namespace tenvora {

QCoro::Task<VoidResult> runOnReader(DataRepository& data, ReaderJob job) {
  auto opened = data.openReader();
  if (!opened) co_return opened.failure();
  std::shared_ptr<sqlite::Database> reader = std::move(opened).value();
  // Settled on the UI thread by a queued call: awaiting it always suspends, even for a job done at once.
  auto answer = std::make_shared<QPromise<std::optional<std::string>>>();
  QFuture<std::optional<std::string>> landed = answer->future();
  answer->start();
  QObject* home = QCoreApplication::instance();
  QThreadPool::globalInstance()->start([reader = std::move(reader), job = std::move(job), answer, home]() mutable {
    std::optional<std::string> error;
    try {
      reader->exec("BEGIN");
      job(*reader);
      reader->exec("COMMIT");
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The connection ends here, on the thread that used it.
    reader.reset();
    job = nullptr;
    QMetaObject::invokeMethod(
        home,
        [answer, error] {
          answer->addResult(error);
          answer->finish();
        },
        Qt::QueuedConnection);
  });
  co_await landed;
  // A window closing before the answer lands drops the queued call, and with it the promise.
  if (landed.isCanceled() || landed.resultCount() == 0) co_return Failure::cache("The read was abandoned.");
  const std::optional<std::string> error = landed.result();
  if (error) co_return Failure::cache(*error);
  co_return VoidResult{};
}

}  // namespace tenvora
