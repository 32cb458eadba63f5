/*
 * Keeps the session values as text in the secure store and converts them on the way in and out.
 * Each method reads or writes the store directly, so there is no copy in memory to go stale. A
 * storage failure is returned to the caller at once, while a missing or malformed value becomes
 * none, zero or false. The token check combines the stored token, readTokenExpiry and the clock.
 */
#include "features/auth/data/AuthLocalDataSourceImpl.h"

#include <QByteArray>

#include <charconv>

#include "core/foundation/AppLog.h"
#include "core/foundation/Json.h"

namespace tenvora {
namespace {

namespace keys = session_keys;

// The whole text must be one integer. For "12x" the parser stops at the x, so ptr differs from end
// and the answer is none. A leading space or plus sign, or a number too large for 64 bits, also
// gives none, while "-5" is accepted.
std::optional<std::int64_t> parseInteger(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// Reads the expiry from the middle part of a three-part token. On failure the expiry is none and
// the second field holds the reason; "parts" is a marker that isAccessTokenValid compares against,
// so both places must use the same word.
TokenExpiry readTokenExpiry(const std::string& token) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = token.find('.', start)) != std::string::npos; start = dot + 1) {
    parts.push_back(token.substr(start, dot - start));
  }
  // The text after the last dot is added here, so two dots give three parts. Empty parts count
  // too: "a..c" passes the size check and fails later, when its empty payload does not parse as
  // JSON.
  parts.push_back(token.substr(start));
  if (parts.size() != 3) return {std::nullopt, "parts"};

  // Tokens usually leave out the base64 padding, so it is restored to a multiple of four: a
  // payload of 18 characters gets two equals signs.
  std::string payload = parts[1];
  while (payload.size() % 4 != 0) payload += '=';
  // By default Qt skips invalid characters when decoding; the abort flag makes a damaged payload
  // an error instead of different bytes.
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromStdString(payload), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {std::nullopt, "FormatException: Invalid base64url payload"};
  // The parser rejects malformed UTF-8 in strings; elsewhere such bytes are syntax errors.
  const Json json = Json::parse(decoded.decoded.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return {std::nullopt, "FormatException: Payload is not a JSON object"};
  const auto exp = json.find("exp");
  // A number with a fraction or a number in quotes is refused as well.
  if (exp == json.end() || !exp->is_number_integer()) return {std::nullopt, "FormatException: \"exp\" is missing or not an integer"};
  const auto seconds = exp->get<std::int64_t>();
  // The bound is 9223372036854 seconds either way, which keeps the time within 64 bits even when
  // counted in microseconds, so the multiplication by 1000 below cannot overflow.
  if (seconds > INT64_MAX / 1000000 || seconds < INT64_MIN / 1000000) return {std::nullopt, "RangeError: \"exp\" out of range"};
  // An "exp" of 1700000000 becomes 1700000000000 milliseconds. The result is in local time, as is
  // the time it is printed beside in the validity log line.
  return {DateTime::fromMillisecondsSinceEpoch(seconds * 1000, /*isUtc=*/false), {}};
}

AuthLocalDataSourceImpl::AuthLocalDataSourceImpl(std::shared_ptr<SecureStore> store, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

QCoro::Task<Result<std::optional<std::string>>> AuthLocalDataSourceImpl::getAccessToken() {
  co_return co_await store_->read(keys::accessToken);
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveAccessToken(std::string token) {
  co_return co_await store_->write(keys::accessToken, std::move(token));
}

QCoro::Task<Result<std::optional<std::string>>> AuthLocalDataSourceImpl::getUserData() {
  co_return co_await store_->read(keys::userData);
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveUserData(std::string json) {
  co_return co_await store_->write(keys::userData, std::move(json));
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveSession(std::string accessToken, UserModel user) {
  // The token is written before the user. If the second write fails, its failure is returned and
  // the new token stays in the store; the log line appears only after both succeed.
  if (auto r = co_await store_->write(keys::accessToken, std::move(accessToken)); !r.ok()) co_return r;
  if (auto r = co_await store_->write(keys::userData, user.toJsonText()); !r.ok()) co_return r;
  consoleLine("Session data saved for user: " + user.userId);
  co_return VoidResult{};
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::clearSession() {
  consoleLine("Clearing all session data...");
  // The token goes first, so a failure on a later key still leaves no access token behind. The
  // loop stops at the first failure and leaves the remaining keys as they were.
  for (const char* key : {keys::accessToken, keys::userData, keys::propertyAccessData}) {
    if (auto r = co_await store_->remove(key); !r.ok()) co_return r;
  }
  consoleLine("Session data cleared");
  co_return VoidResult{};
}

QCoro::Task<Result<std::optional<std::string>>> AuthLocalDataSourceImpl::getPropertyAccessData() {
  co_return co_await store_->read(keys::propertyAccessData);
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::savePropertyAccessData(std::string json) {
  co_return co_await store_->write(keys::propertyAccessData, std::move(json));
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::deletePropertyAccessData() {
  co_return co_await store_->remove(keys::propertyAccessData);
}

QCoro::Task<Result<std::optional<DateTime>>> AuthLocalDataSourceImpl::getLastRefreshTime() {
  auto text = co_await store_->read(keys::lastRefreshTime);
  if (!text.ok()) co_return text.failure();
  if (!text.value()) co_return std::optional<DateTime>{};
  co_return DateTime::parse(*text.value());
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveLastRefreshTime(DateTime time) {
  // Stored in UTC, so the text keeps its meaning if the device changes time zone.
  co_return co_await store_->write(keys::lastRefreshTime, time.toUtc().toIso8601());
}

QCoro::Task<Result<std::optional<std::int64_t>>> AuthLocalDataSourceImpl::getGracePeriodSeconds() {
  auto text = co_await store_->read(keys::gracePeriodSeconds);
  if (!text.ok()) co_return text.failure();
  co_return parseInteger(text.value());
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveGracePeriodSeconds(std::int64_t seconds) {
  co_return co_await store_->write(keys::gracePeriodSeconds, std::to_string(seconds));
}

QCoro::Task<Result<std::int64_t>> AuthLocalDataSourceImpl::getServerTimeOffsetMs() {
  auto text = co_await store_->read(keys::serverTimeOffsetMs);
  if (!text.ok()) co_return text.failure();
  // Without a usable offset, server time is taken to equal device time.
  co_return parseInteger(text.value()).value_or(0);
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveServerTimeOffsetMs(std::int64_t ms) {
  co_return co_await store_->write(keys::serverTimeOffsetMs, std::to_string(ms));
}

QCoro::Task<Result<DateTime>> AuthLocalDataSourceImpl::getServerNow() {
  auto offset = co_await getServerTimeOffsetMs();
  if (!offset.ok()) co_return offset.failure();
  // The offset is in milliseconds and the clock adds microseconds: a stored 1500 adds 1500000, or
  // 1.5 seconds. A negative offset moves the time back.
  co_return clock_->nowUtc().addMicroseconds(offset.value() * 1000);
}

QCoro::Task<Result<bool>> AuthLocalDataSourceImpl::isAccessTokenValid() {
  auto token = co_await store_->read(keys::accessToken);
  // A storage failure is passed on rather than reported as an invalid token, so callers can tell
  // the two apart.
  if (!token.ok()) co_return token.failure();
  if (!token.value()) {
    consoleLine("No token found, considering invalid");
    co_return false;
  }
  const auto expiry = readTokenExpiry(*token.value());
  if (!expiry.expiry) {
    if (expiry.error == "parts") consoleLine("Token does not have 3 parts, considering invalid");
    else consoleLine("Error validating token: " + expiry.error);
    co_return false;
  }
  const DateTime now = clock_->now();
  // The token counts as expired 30 seconds early: one that ends at 12:00:30 is valid only before
  // 12:00:00. The comparison uses the device clock, without the stored server offset.
  const bool valid = now.isBefore(expiry.expiry->addMicroseconds(-30'000'000));
  consoleLine("Token expiry: " + expiry.expiry->toIso8601() + ", Current time: " + now.toIso8601() +
              ", Is valid: " + (valid ? "true" : "false"));
  co_return valid;
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveRememberedCredentials(std::string email, std::string password) {
  // The address is copied, not moved, because the log line at the end still needs it.
  if (auto r = co_await store_->write(keys::rememberedEmail, email); !r.ok()) co_return r;
  // Without a keychain the store is memory only; a password is still not kept there, so it never
  // lives longer than the sign-in that typed it.
  if (co_await store_->isKeychainBacked()) {
    if (auto r = co_await store_->write(keys::rememberedPassword, std::move(password)); !r.ok()) co_return r;
  } else {
    // Removing the key also clears a password left by an earlier save.
    if (auto r = co_await store_->remove(keys::rememberedPassword); !r.ok()) co_return r;
  }
  consoleLine("Remembered credentials saved for: " + email);
  co_return VoidResult{};
}

QCoro::Task<Result<RememberedCredentials>> AuthLocalDataSourceImpl::getRememberedCredentials() {
  auto email = co_await store_->read(keys::rememberedEmail);
  if (!email.ok()) co_return email.failure();
  // A failure here fails the whole read, even though the address was already found.
  auto password = co_await store_->read(keys::rememberedPassword);
  if (!password.ok()) co_return password.failure();
  co_return RememberedCredentials{email.value(), password.value()};
}

QCoro::Task<Result<bool>> AuthLocalDataSourceImpl::hasRememberedCredentials() {
  auto creds = co_await getRememberedCredentials();
  if (!creds.ok()) co_return creds.failure();
  const auto& c = creds.value();
  // An address alone is not enough, so after a save without a keychain the answer is false.
  co_return c.email && !c.email->empty() && c.password && !c.password->empty();
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::clearRememberedCredentials() {
  // Once the address is gone hasRememberedCredentials answers false, even if removing the password
  // then fails.
  if (auto r = co_await store_->remove(keys::rememberedEmail); !r.ok()) co_return r;
  if (auto r = co_await store_->remove(keys::rememberedPassword); !r.ok()) co_return r;
  consoleLine("Remembered credentials cleared");
  co_return VoidResult{};
}

// clearSession does not touch this key, so the id can still be compared with that of the next user
// to sign in.
QCoro::Task<Result<std::optional<std::string>>> AuthLocalDataSourceImpl::getLastLoggedInUserId() {
  co_return co_await store_->read(keys::lastLoggedInUserId);
}

QCoro::Task<VoidResult> AuthLocalDataSourceImpl::saveLastLoggedInUserId(std::string userId) {
  co_return co_await store_->write(keys::lastLoggedInUserId, std::move(userId));
}

}  // namespace tenvora
