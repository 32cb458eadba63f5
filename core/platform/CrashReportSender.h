#pragma once
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include "core/foundation/CrashReport.h"

class QNetworkAccessManager;

namespace tenvora {

struct CrashOptions {
  QString dsn;  // empty: nothing is sent; breadcrumbs are still kept
  double tracesSampleRate = 0.0;
  QString environment;
  std::function<std::optional<CrashEvent>(CrashEvent, const CrashHint&)> beforeSend;
};

// Our own small client of the crash-report service: keeps breadcrumbs, builds events, runs the
// before-send hook and posts each event as an envelope to the address the DSN names.
class CrashReportSender final : public QObject, public CrashReporter {
 public:
  explicit CrashReportSender(CrashOptions options, QObject* parent = nullptr);

  void addBreadcrumb(CrashBreadcrumb breadcrumb) override;
  void captureMessage(std::string message) override;
  void captureException(CrashException exception, CrashHint hint) override;

  const std::deque<CrashBreadcrumb>& breadcrumbs() const { return breadcrumbs_; }
  // The envelope endpoint of a DSN "scheme://key@host/project"; empty when the DSN is unusable.
  static QString envelopeUrl(const QString& dsn);
  static std::string envelopeBody(const CrashEvent& event, const QString& dsn);

 private:
  void send(CrashEvent event, const CrashHint& hint);

  CrashOptions options_;
  std::deque<CrashBreadcrumb> breadcrumbs_;
  QNetworkAccessManager* network_ = nullptr;
};

}  // namespace tenvora
