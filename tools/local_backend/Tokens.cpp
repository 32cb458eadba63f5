/*
 * Wraps Qt's hashing, encoding and random calls in functions on std::string and builds signed
 * tokens from them. signJwt joins an encoded header and encoded claims and appends a MAC over that
 * text. verifyJwt computes the MAC again over the text it received and parses the claims only
 * after it matches.
 */
#include "tools/local_backend/Tokens.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "tools/local_backend/RequestJson.h"

namespace tenvora::local {
namespace {
QByteArray qb(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string sb(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }
// Enters into each derived hash: with another count the same password and salt give a different
// result, so hashes stored earlier would stop matching.
constexpr int kPasswordIterations = 20000;
}  // namespace

std::string base64Url(const std::string& bytes) {
  return sb(qb(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<std::string> fromBase64Url(const std::string& text) {
  // Without the abort flag Qt skips characters outside the alphabet, and different texts would
  // decode to the same bytes.
  auto r = QByteArray::fromBase64Encoding(qb(text), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!r) return std::nullopt;
  return sb(*r);
}

std::string randomBytes(int count) {
  QByteArray out(count, '\0');
  for (int i = 0; i < count; ++i) out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return sb(out);
}

std::string randomToken(int bytes) { return base64Url(randomBytes(bytes)); }

std::string randomDigits(int digits) {
  std::string out;
  for (int i = 0; i < digits; ++i) out += static_cast<char>('0' + QRandomGenerator::system()->bounded(10));
  return out;
}

std::string randomPassword(int length) {
  // I, O, l, 0 and 1 are left out, as they are easily mistaken for one another when a password is
  // copied by hand.
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  const int n = static_cast<int>(std::char_traits<char>::length(alphabet));
  std::string out;
  for (int i = 0; i < length; ++i) out += alphabet[QRandomGenerator::system()->bounded(n)];
  return out;
}

std::string sha256Hex(const std::string& text) {
  return sb(QCryptographicHash::hash(qb(text), QCryptographicHash::Sha256).toHex());
}

std::string passwordHash(const std::string& password, const std::string& salt) {
  return sb(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, qb(password), qb(salt), kPasswordIterations, 32)
                .toHex());
}

bool constantTimeEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // The differences of all bytes are gathered before the result is read, so the time taken does
  // not show where the first mismatch lies. Only a difference in length returns early.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string signJwt(const Json& claims, const std::string& secret) {
  const std::string head = base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(claims.dump());
  const QByteArray mac = QMessageAuthenticationCode::hash(qb(head), qb(secret), QCryptographicHash::Sha256);
  return head + "." + base64Url(sb(mac));
}

std::optional<Json> verifyJwt(const std::string& token, const std::string& secret) {
  const size_t a = token.find('.');
  // Without a first dot b becomes npos too, so the one test below covers a token with no dot and
  // one with a single dot.
  const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
  if (b == std::string::npos) return std::nullopt;
  const std::string head = token.substr(0, b);
  const QByteArray mac = QMessageAuthenticationCode::hash(qb(head), qb(secret), QCryptographicHash::Sha256);
  // The token's own "alg" is not consulted; HMAC-SHA256 is used whatever its header names.
  if (!constantTimeEqual(base64Url(sb(mac)), token.substr(b + 1))) return std::nullopt;
  auto payload = fromBase64Url(token.substr(a + 1, b - a - 1));
  if (!payload) return std::nullopt;
  Json claims = readRequestJson(*payload).value;
  if (!claims.is_object()) return std::nullopt;
  return claims;
}

}  // namespace tenvora::local
