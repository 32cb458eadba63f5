/*
 * Builds REST requests, the backend configuration and backend errors in memory and compares their
 * text, without sending anything. A RestQuery collects filters and options, the build functions
 * turn it into an HttpRequest, and the tests read back URL, headers and body. Parameters are
 * mostly compared after decoding, so a test states the meaning of a value and not its
 * percent-encoding.
 */
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "core/backend/BackendConfig.h"
#include "core/backend/BackendError.h"
#include "core/backend/rest/RestRequests.h"

using namespace tenvora;

namespace {
const BackendConfig kConfig{"http://127.0.0.1:1", "anon-key"};

// Gives the first value under that name. A missing parameter comes back as an empty string, just
// like an empty one.
std::string param(const std::string& url, const char* name) {
  return QUrlQuery(QUrl(QString::fromStdString(url))).queryItemValue(name, QUrl::FullyDecoded).toStdString();
}
}  // namespace

TEST(RestQuery, ValuesWithReservedCharactersStayInsideTheirFilter) {
  const std::string tricky = "a,b)&c=d \"q\"";
  RestQuery q("tenants");
  q.select("tenant_id, user_id").eq("tenant_id", tricky).in("property_id", {tricky, "p2"}).order("updated_at", false, false).limit(5);
  const std::string url = q.url(kConfig);
  // Searches the raw URL: an unescaped ampersand would end the tenant_id value and start a
  // parameter c of its own.
  EXPECT_EQ(url.find('&' + std::string("c=d")), std::string::npos);
  EXPECT_EQ(param(url, "tenant_id"), "eq." + tricky);
  // List items are quoted and their inner quotes escaped, so the comma in the first item does not
  // split it in two. The eq filter above takes the same text unquoted.
  EXPECT_EQ(param(url, "property_id"), R"(in.("a,b)&c=d \"q\"","p2"))");
  EXPECT_EQ(param(url, "select"), "tenant_id,user_id");
  EXPECT_EQ(param(url, "order"), "updated_at.desc.nullslast");
  EXPECT_EQ(param(url, "limit"), "5");
}

TEST(RestQuery, UpsertCarriesTheKeyFilterTheQueueReads) {
  RestQuery target("lease_payments");
  target.eq("payment_id", "0b7c1a52-3f7e-4c1e-9a55-0d7f3c2b9e11");
  const HttpRequest r = buildUpsertRequest(kConfig, target, Json{{"payment_id", "x"}}, {"payment_id"});
  EXPECT_EQ(r.method, "POST");
  EXPECT_NE(r.url.find("/rest/v1/lease_payments?payment_id=eq.0b7c1a52-3f7e-4c1e-9a55-0d7f3c2b9e11"), std::string::npos);
  EXPECT_EQ(param(r.url, "on_conflict"), "payment_id");
  EXPECT_EQ(r.header("apikey"), "anon-key");
  // No session token is given here, so the anon key also fills the bearer header.
  EXPECT_EQ(r.header("Authorization"), "Bearer anon-key");
  EXPECT_EQ(r.header("Prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(r.body, R"({"payment_id":"x"})");
  EXPECT_EQ(r.url.find("select="), std::string::npos);
}

TEST(RestQuery, DeleteAndRpcRequests) {
  RestQuery target("properties");
  target.in("property_id", {"p1", "p2"});
  const HttpRequest del = buildDeleteRequest(kConfig, target);
  EXPECT_EQ(del.method, "DELETE");
  EXPECT_EQ(param(del.url, "property_id"), R"(in.("p1","p2"))");
  const HttpRequest rpc = buildRpcRequest(kConfig, "get_refresh_config", Json(), ReadShape::singleObject);
  EXPECT_EQ(rpc.url, "http://127.0.0.1:1/rest/v1/rpc/get_refresh_config");
  EXPECT_EQ(rpc.header("Accept"), "application/vnd.pgrst.object+json");
  // A null Json argument is sent as an empty object.
  EXPECT_EQ(rpc.body, "{}");
}

TEST(BackendConfig, EnvironmentOverridesTheBuildSetting) {
  // These variables belong to the whole process, so they are unset at the end. EXPECT checks let a
  // failing test still reach that cleanup.
  qputenv("TENVORA_BACKEND_URL", "http://example.test:9/");
  qputenv("TENVORA_BACKEND_ANON_KEY", "k1");
  const BackendConfig c = backendConfigFromBuild();
  // The trailing slash is cut, so paths can be appended without doubling it.
  EXPECT_EQ(c.url, "http://example.test:9");
  EXPECT_EQ(c.anonKey, "k1");
  EXPECT_EQ(c.realtimeUrl(), "ws://example.test:9/realtime/v1");
  qunsetenv("TENVORA_BACKEND_URL");
  qunsetenv("TENVORA_BACKEND_ANON_KEY");
}

TEST(BackendError, TextFormsCarryWhatClassificationReads) {
  HttpResponse r;
  r.status = 409;
  r.body = R"({"code":"23505","message":"duplicate key value violates unique constraint \"x_pkey\"","details":"Key (id)=(1) already exists.","hint":null})";
  const BackendError e = BackendError::fromResponse(r);
  EXPECT_EQ(e.code, "23505");
  EXPECT_EQ(e.details, "Key (id)=(1) already exists.");
  EXPECT_NE(e.toString().find("violates"), std::string::npos);
  EXPECT_NE(e.toString().find("23505"), std::string::npos);
  EXPECT_NE(BackendError::timeout("after 30000 ms").toString().find("timeout"), std::string::npos);
  EXPECT_NE(BackendError::network("refused").toString().find("Connection"), std::string::npos);
  HttpResponse a;
  a.status = 400;
  a.body = R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})";
  // The flag selects the auth format, where code is the number 400 and the usable text code sits
  // in error_code.
  const BackendError auth = BackendError::fromResponse(a, true);
  EXPECT_TRUE(auth.isAuth());
  EXPECT_EQ(auth.code, "invalid_credentials");
  EXPECT_EQ(auth.message, "Invalid login credentials");
}
