/*
 * Sends table requests and turns the answers into JSON or an error. The public reads and writes
 * build a request and pass it down to one private exchange, which sets the current bearer, sends,
 * checks the status and parses the body. What comes back is then checked or adjusted for the shape
 * each caller promises, such as a list, one object or an empty array for a write without a body.
 * Errors from the exchange pass through unchanged.
 */
#include "core/backend/rest/RestClient.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>

#include "core/foundation/ValueBounds.h"

namespace tenvora {
namespace {
// Built locally in the form of the backend's own refusal, because maybeSingle reads a plain list,
// for which the backend refuses nothing.
BackendError multipleRows(size_t count) {
  BackendError e;
  e.kind = BackendErrorKind::http;
  e.status = 406;
  e.code = "PGRST116";
  e.message = "JSON object requested, multiple (or no) rows returned";
  e.details = "The result contains " + std::to_string(count) + " rows";
  return e;
}

// From this size on (a page of rows is several hundred kB) a body is parsed on a worker, so the window answers.
constexpr std::size_t kWorkerParseBytes = 64 * 1024;

// The total of "0-999/1001" or "*/0"; none for "*" or a text that is no count.
std::optional<std::int64_t> totalOfContentRange(const std::optional<std::string>& range) {
  if (!range) return std::nullopt;
  const auto slash = range->rfind('/');
  // A slash at the very end leaves no digits, which must read as none and not as a total of 0.
  if (slash == std::string::npos || slash + 1 >= range->size()) return std::nullopt;
  std::int64_t total = 0;
  for (std::size_t i = slash + 1; i < range->size(); ++i) {
    const char c = (*range)[i];
    // The limit is tested before multiplying, so total * 10 + 9 still fits. The "*" of an unknown
    // total fails the digit test.
    if (c < '0' || c > '9' || total > (INT64_MAX - 9) / 10) return std::nullopt;
    total = total * 10 + (c - '0');
  }
  return total;
}
}  // namespace

RestClient::RestClient(BackendConfig config, std::shared_ptr<HttpClient> http, AccessTokenProvider token)
    : config_(std::move(config)), http_(std::move(http)), token_(std::move(token)) {}

QCoro::Task<BackendResult<Json>> RestClient::execute(HttpRequest request) {
  co_return co_await exchange(std::move(request), nullptr);
}

QCoro::Task<BackendResult<Json>> RestClient::exchange(HttpRequest request, HttpResponse* head) {
  // The token is asked for at each send, so a request built or stored earlier goes out with the
  // session of now. Without a provider or a token the anonymous key is used.
  setBackendHeaders(request, config_, token_ ? token_() : std::nullopt);
  HttpResponse response = co_await http_->send(std::move(request));
  if (!response.success()) co_return BackendError::fromFailedResponse(response);
  // Filled only after a successful status; on a failure the caller's head stays as it was.
  if (head) head->headers = response.headers;
  // An empty body is a success with a null value. Writes turn that into an empty array, while
  // reads that expect rows or an object reject it.
  if (response.body.empty()) co_return Json();
  const int status = response.status;
  // Rows are another user's input: no value deeper or larger than a stored one is ever built from them.
  std::optional<Json> body;
  if (response.body.size() < kWorkerParseBytes) {
    body = parseBackendJson(response.body);
  } else {
    // The text is moved into the task, so the worker owns what it parses and response.body must
    // not be read afterwards.
    QFuture<std::optional<Json>> parsed =
        QtConcurrent::run([text = std::move(response.body)] { return parseBackendJson(text); });
    co_await parsed;
    // Moves the result out of the future, which is possible only once and only after the await
    // above.
    body = parsed.takeResult();
  }
  if (!body) co_return BackendError::decode("the body is not JSON", status);
  co_return std::move(*body);
}

QCoro::Task<BackendResult<Json>> RestClient::select(RestQuery query) {
  auto r = co_await execute(buildSelectRequest(config_, query));
  // The status of the answer is not passed up to here, so 200 stands for a request that succeeded
  // with an unexpected body.
  if (r.ok() && !r.value().is_array()) co_return BackendError::decode("expected a list of rows", 200);
  co_return r;
}

QCoro::Task<BackendResult<RestPage>> RestClient::selectPage(RestQuery query) {
  // Lives in this coroutine's frame, so the pointer stays valid while the exchange is suspended.
  HttpResponse head;
  auto r = co_await exchange(buildSelectRequest(config_, query), &head);
  if (!r.ok()) co_return r.error();
  if (!r.value().is_array()) co_return BackendError::decode("expected a list of rows", 200);
  RestPage page;
  page.rows = std::move(r).value();
  // A missing or unreadable count is no error at this level; readEveryRow is stricter and fails
  // without one.
  page.total = totalOfContentRange(head.header("Content-Range"));
  co_return page;
}

QCoro::Task<BackendResult<Json>> RestClient::single(RestQuery query) {
  // The backend enforces the single row through the Accept header; the check below only catches a
  // success that holds something else.
  auto r = co_await execute(buildSelectRequest(config_, query, ReadShape::singleObject));
  if (r.ok() && !r.value().is_object()) co_return BackendError::decode("expected one row", 200);
  co_return r;
}

QCoro::Task<BackendResult<std::optional<Json>>> RestClient::maybeSingle(RestQuery query) {
  // Read as a list, because the single object shape would make zero rows an error, and here they
  // are a valid answer.
  auto r = co_await select(std::move(query));
  if (!r.ok()) co_return r.error();
  const Json& rows = r.value();
  if (rows.size() > 1) co_return multipleRows(rows.size());
  if (rows.empty()) co_return std::optional<Json>();
  co_return std::optional<Json>(rows.front());
}

QCoro::Task<BackendResult<Json>> RestClient::upsert(RestQuery target, Json rows, UpsertOptions options) {
  auto r = co_await execute(buildUpsertRequest(config_, target, rows, options));
  // Returning::minimal, the default, brings no body, so null becomes an empty list and callers can
  // iterate in either case.
  if (r.ok() && r.value().is_null()) co_return Json::array();
  co_return r;
}

QCoro::Task<BackendResult<Json>> RestClient::update(RestQuery target, Json values) {
  auto r = co_await execute(buildUpdateRequest(config_, target, values));
  if (r.ok() && r.value().is_null()) co_return Json::array();
  co_return r;
}

QCoro::Task<BackendResult<Json>> RestClient::updateSingle(RestQuery target, Json values) {
  auto r = co_await execute(buildUpdateRequest(config_, target, values, Returning::representation, ReadShape::singleObject));
  if (r.ok() && !r.value().is_object()) co_return BackendError::decode("expected one row", 200);
  co_return r;
}

QCoro::Task<BackendResult<Json>> RestClient::remove(RestQuery target) {
  // The deleted rows have to be asked for, as the builder's default is a minimal answer.
  auto r = co_await execute(buildDeleteRequest(config_, target, Returning::representation));
  if (r.ok() && r.value().is_null()) co_return Json::array();
  co_return r;
}

QCoro::Task<BackendResult<Json>> RestClient::rpc(std::string function, Json params, ReadShape shape) {
  // The result's kind is not checked, since a function may answer any JSON value, and an empty
  // body gives null.
  co_return co_await execute(buildRpcRequest(config_, function, params, shape));
}

}  // namespace tenvora
