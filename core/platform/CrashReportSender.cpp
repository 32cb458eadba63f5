/*
 * Turns messages and exceptions into crash events and posts them as newline-separated envelopes.
 * Both capture calls end in send(), which stamps the event, copies in the breadcrumbs gathered so
 * far, lets the before-send hook change or drop it, and then derives both the address and the body
 * from the DSN. The breadcrumb queue is the state shared between calls: it is bounded, and it is
 * emptied once an event passes the hook. The post is not waited for and its outcome is not read,
 * so a capture call tells its caller nothing about delivery.
 */
#include "core/platform/CrashReportSender.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/foundation/Clock.h"
#include "core/foundation/Uuid.h"

namespace tenvora {
namespace {
constexpr size_t kMaxBreadcrumbs = 100;
constexpr int kSendTimeoutMs = 15000;

Json breadcrumbJson(const CrashBreadcrumb& b) {
  Json j{{"message", b.message},
         {"level", b.level == CrashBreadcrumbLevel::debug ? "debug" : "info"},
         {"timestamp", b.timestamp.toUtc().toIso8601()}};
  if (b.category) j["category"] = *b.category;
  if (b.data) j["data"] = *b.data;
  return j;
}
}  // namespace

CrashReportSender::CrashReportSender(CrashOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(new QNetworkAccessManager(this)) {}

void CrashReportSender::addBreadcrumb(CrashBreadcrumb breadcrumb) {
  // The oldest crumb goes first: adding a 101st leaves the second to the 101st.
  breadcrumbs_.push_back(std::move(breadcrumb));
  while (breadcrumbs_.size() > kMaxBreadcrumbs) breadcrumbs_.pop_front();
}

void CrashReportSender::captureMessage(std::string message) {
  CrashEvent event;
  event.message = std::move(message);
  send(std::move(event), {});
}

void CrashReportSender::captureException(CrashException exception, CrashHint hint) {
  CrashEvent event;
  event.exceptions.push_back(std::move(exception));
  send(std::move(event), hint);
}

QString CrashReportSender::envelopeUrl(const QString& dsn) {
  const QUrl url(dsn);
  if (!url.isValid() || url.userName().isEmpty() || url.host().isEmpty()) return {};
  // The last path segment is the project: a path of "/42" gives "42" and later
  // "/api/42/envelope/". A trailing slash leaves that segment empty, and the DSN then counts as
  // unusable.
  const QString project = url.path().section('/', -1);
  if (project.isEmpty()) return {};
  QUrl out;
  out.setScheme(url.scheme());
  out.setHost(url.host());
  // QUrl answers -1 when no port is written, and the scheme's default then applies. The key is not
  // copied into the address; send() passes it in a header.
  if (url.port() != -1) out.setPort(url.port());
  out.setPath("/api/" + project + "/envelope/");
  return out.toString();
}

std::string CrashReportSender::envelopeBody(const CrashEvent& event, const QString& dsn) {
  Json payload{{"event_id", event.eventId}, {"timestamp", event.timestamp.toUtc().toIso8601()},
               {"platform", "native"}, {"environment", event.environment}};
  if (event.message) payload["message"] = {{"formatted", *event.message}};
  if (!event.exceptions.empty()) {
    Json values = Json::array();
    for (const auto& e : event.exceptions) {
      Json v{{"type", e.type}};
      if (e.value) v["value"] = *e.value;
      values.push_back(v);
    }
    payload["exception"] = {{"values", values}};
  }
  if (event.request) {
    Json headers = Json::object();
    for (const auto& [k, v] : event.request->headers) headers[k] = v;
    payload["request"] = {{"url", event.request->url}, {"method", event.request->method}, {"headers", headers}};
  }
  Json crumbs = Json::array();
  for (const auto& b : event.breadcrumbs) crumbs.push_back(breadcrumbJson(b));
  payload["breadcrumbs"] = {{"values", crumbs}};
  const std::string body = payload.dump();
  const Json header{{"event_id", event.eventId}, {"dsn", dsn.toStdString()}};
  // The length counts the bytes of the payload, so the payload is dumped once and that same string
  // is both measured and sent.
  const Json item{{"type", "event"}, {"length", body.size()}};
  return header.dump() + "\n" + item.dump() + "\n" + body + "\n";
}

void CrashReportSender::send(CrashEvent event, const CrashHint& hint) {
  event.eventId = newUuid();
  // The service's event ids are written without hyphens.
  event.eventId.erase(std::remove(event.eventId.begin(), event.eventId.end(), '-'), event.eventId.end());
  event.environment = options_.environment.toStdString();
  event.timestamp = systemClock()->nowUtc();
  // Copied rather than moved: when the hook drops this event, the crumbs stay queued for the next
  // one.
  event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
  std::optional<CrashEvent> filtered = options_.beforeSend ? options_.beforeSend(std::move(event), hint)
                                                           : std::optional<CrashEvent>(std::move(event));
  if (!filtered) return;
  breadcrumbs_.clear();
  const QString url = envelopeUrl(options_.dsn);
  if (url.isEmpty()) return;
  QNetworkRequest request{QUrl(url)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-sentry-envelope");
  request.setRawHeader("X-Sentry-Auth",
                       ("Sentry sentry_version=7, sentry_client=tenvora/1.0, sentry_key=" + QUrl(options_.dsn).userName())
                           .toUtf8());
  // Ends a transfer that stalls for 15 seconds, so that the reply still finishes and is deleted
  // below.
  request.setTransferTimeout(kSendTimeoutMs);
  QNetworkReply* reply = network_->post(request, QByteArray::fromStdString(envelopeBody(*filtered, options_.dsn)));
  connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

}  // namespace tenvora
