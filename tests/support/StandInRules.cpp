#include "tests/support/StandInRules.h"

#include "core/backend/rest/RestQuery.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawHttpExchange.h"

namespace tenvora::test::rules {
namespace {
// Dots stay encoded as themselves, so ".." reaches the server.
std::string encode(const std::string& text, const std::string& keep = {}) { return percentEncode(text, keep); }

// Strings are taken bare because dump would add quotes: the string p1 stays p1, and the number 7
// becomes "7".
std::string keyText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "(none)";
  return v.dump();
}

// A REST error as an outcome; a success is handled by the caller.
Answer restError(int status, const std::string& body) {
  // With exceptions off, a body that is not JSON parses to a discarded value. It is no object, so
  // the code stays empty and the outcome is a plain error carrying the raw body.
  const Json e = Json::parse(body, nullptr, false);
  const std::string code = e.is_object() ? e.value("code", "") : "";
  const std::string said = std::to_string(status) + " " + code + " " + (e.is_object() ? e.value("message", "") : body);
  if (code == "42501") return outcome(Outcome::refused, said);
  // PostgreSQL uses this one code for both sides of a foreign key: deleting a row others point to,
  // and writing a row that points to a missing one. Only the wording tells them apart, and it may
  // stand in the details, so the whole body is searched as well.
  if (code == "23503")
    return outcome(
        said.find("still referenced") != std::string::npos || body.find("still referenced") != std::string::npos
            ? Outcome::stillReferenced
            : Outcome::notPresent,
        said);
  // A prefix test for the class of data exceptions, so "22P02" counts as invalid. The other three
  // are a missing required value, a duplicate key and a failed check.
  if (code.rfind("22", 0) == 0 || code == "23502" || code == "23505" || code == "23514")
    return outcome(Outcome::invalid, said);
  if (code == "PGRST202") return outcome(Outcome::unknown, said);
  return outcome(Outcome::error, said);
}
}  // namespace

// The order matters: accounts and sign-ins first, then uploads, then the former member's removal,
// and the fixture's rows last. The former member must upload while still on the team, and the rows
// need the account ids to be known.
StandInBackend::StandInBackend(std::shared_ptr<Clock> clock)
    : harness_(std::make_unique<local::LocalBackendHarness>(std::move(clock))) {
  const auto owner = harness_->landlord("owner@example.com");
  const auto second = harness_->landlord("second@example.com");
  const auto member = harness_->staff("member@example.com", owner.userId, "manager");
  const auto colleague = harness_->staff("colleague@example.com", owner.userId, "assistant");
  const auto blocked = harness_->landlord("blocked@example.com");
  const auto newcomer = harness_->landlord("newcomer@example.com");
  const auto former = harness_->staff("former@example.com", owner.userId, "assistant");
  // Filled by position, so the order must match the fields of Accounts. The former member is left
  // out and has no token either.
  ids_ = {owner.userId, second.userId, member.userId, colleague.userId, blocked.userId, newcomer.userId};
  std::shared_ptr<BackendClient> ownerClient, memberClient;
  for (const auto& [actor, account] : std::vector<std::pair<Actor, local::LocalBackend::Account>>{
           {Actor::owner, owner},
           {Actor::second, second},
           {Actor::member, member},
           {Actor::colleague, colleague},
           {Actor::blocked, blocked},
           {Actor::newcomer, newcomer}}) {
    auto client = harness_->makeClient();
    // A failed sign-in leaves the actor without a token, and its requests then go out under the
    // anonymous key.
    if (runTask(client->signInWithPassword(account.email, account.password)).ok() && client->accessToken())
      tokens_[actor] = *client->accessToken();
    if (actor == Actor::owner) ownerClient = client;
    if (actor == Actor::member) memberClient = client;
  }
  auto formerClient = harness_->makeClient();
  (void)runTask(formerClient->signInWithPassword(former.email, former.password));
  // The newcomer's account has no "users" row yet.
  harness_->backend().adminDelete("users", newcomer.userId);
  // The objects go up before their records. The assistant's upload stays after the landlord removed them.
  for (const auto& o : fixtureObjects()) (void)runTask(ownerClient->storage().upload(o.bucket, o.path, "A's"));
  const FixtureObject& f = formerMembersObject();
  (void)runTask(formerClient->storage().upload(f.bucket, f.path, "former's"));
  const FixtureObject& unfiled = membersUnfiledObject();
  (void)runTask(memberClient->storage().upload(unfiled.bucket, unfiled.path, "member's"));
  (void)send(Actor::owner, "POST", "/functions/v1/remove-team-member", Json{{"member_id", former.userId}}.dump(),
             {{"Content-Type", "application/json"}});
  // The accounts made the "users" rows; the fixture sets the rest of them (a block among them).
  for (const auto& r : fixtureRows()) {
    // Puts the real account ids into the row's placeholders. An update serves the "users" rows
    // because the accounts already have theirs.
    const Json row = resolve(r.row, ids_);
    if (r.table == "users")
      harness_->backend().adminUpdate(r.table, row.value("user_id", ""), row);
    else
      harness_->backend().adminInsert(r.table, row);
  }
}

// The target goes into the request line untouched, so callers encode what needs encoding. The
// length counts the body's bytes, and the connection is closed so that the reader can tell where
// the answer ends.
StandInBackend::Reply StandInBackend::send(Actor actor, const std::string& method, const std::string& target,
                                           const std::string& body, const std::map<std::string, std::string>& headers) {
  const std::string anonKey = harness_->config().anonKey;
  auto token = tokens_.find(actor);
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + anonKey +
                        "\r\nAuthorization: Bearer " + (token == tokens_.end() ? anonKey : token->second) +
                        "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  for (const auto& [k, v] : headers) request += k + ": " + v + "\r\n";
  request += "\r\n" + body;
  const auto [status, answer] = rawHttpExchange(harness_->backend().port(), request);
  return {status, answer};
}

Answer StandInBackend::run(const Case& c) {
  // Starts recording changes before the request; the value asked for afterwards must be read
  // before they are undone.
  harness_->backend().beginUndoable();
  const bool storage = c.op == Op::upload || c.op == Op::replace || c.op == Op::removal || c.op == Op::sessionRead ||
                       c.op == Op::publicRead;
  Answer a = storage ? storageAnswer(c) : restAnswer(c);
  if (!c.after.empty()) {
    // Splits "table/key/column" at the first and last slash, so a key may contain slashes itself.
    // "payments/p1/note" has them at 8 and 11, which gives the key "p1" and the column "note".
    const size_t one = c.after.find('/'), two = c.after.rfind('/');
    const std::string table = c.after.substr(0, one);
    a.after = afterValue(table, harness_->backend().adminRows(table), c.after.substr(one + 1, two - one - 1),
                         c.after.substr(two + 1));
  }
  harness_->backend().undoChanges();
  return a;
}

Answer StandInBackend::restAnswer(const Case& c) {
  const std::string key = keyOf(c.target);
  const std::map<std::string, std::string> json = {{"Content-Type", "application/json"}};
  // Builds a filter such as "payment_id=eq.p1", with both sides encoded.
  const auto byKey = [&](const std::string& value) { return encode(key) + "=eq." + encode(value); };
  Reply r;
  switch (c.op) {
    case Op::read:
      // Without a key the filter is dropped, and the answer lists each row the actor can see.
      r = send(c.actor, "GET", "/rest/v1/" + c.target + "?select=" + key + (c.key.empty() ? "" : "&" + byKey(c.key)),
               {}, {});
      break;
    case Op::readColumn: {
      // The key holds "id/column" here. The values form a set: no visible row gives an empty one,
      // while a visible null gives "(none)".
      const std::string id = c.key.substr(0, c.key.find('/')), column = c.key.substr(c.key.find('/') + 1);
      r = send(c.actor, "GET", "/rest/v1/" + c.target + "?select=" + column + "&" + byKey(id), {}, {});
      if (r.status != 200) return restError(r.status, r.body);
      std::set<std::string> values;
      for (const auto& row : Json::parse(r.body, nullptr, false)) values.insert(keyText(row.value(column, Json())));
      return rows(values);
    }
    case Op::insert:
    case Op::upsert: {
      auto h = json;
      // An upsert as the app sends it: merged on the table's key.
      h["Prefer"] = c.op == Op::upsert ? "resolution=merge-duplicates,return=minimal" : "return=minimal";
      r = send(c.actor, "POST", "/rest/v1/" + c.target + (c.op == Op::upsert ? "?on_conflict=" + encode(key) : ""),
               c.row.dump(), h);
      // The reply carries no row, so the key comes from the row that was sent, or is "(new)" when
      // the row left it to the server.
      if (r.status / 100 == 2) return rows({c.row.contains(key) ? keyText(c.row[key]) : "(new)"});
      return restError(r.status, r.body);
    }
    case Op::update:
    case Op::remove: {
      auto h = json;
      // Asks for the changed rows back. A write whose filter matches nothing the actor may touch
      // can succeed with an empty list, and only the returned keys show that.
      h["Prefer"] = "return=representation";
      r = send(c.actor, c.op == Op::update ? "PATCH" : "DELETE", "/rest/v1/" + c.target + "?" + byKey(c.key),
               c.op == Op::update ? c.row.dump() : std::string(), h);
      break;
    }
    case Op::procedure: {
      r = send(c.actor, "POST", "/rest/v1/rpc/" + c.target, "{}", json);
      if (r.status == 200) return rows(procedureKeys(Json::parse(r.body, nullptr, false)));
      return restError(r.status, r.body);
    }
    default:
      return outcome(Outcome::error, "not a table operation");
  }
  if (r.status / 100 != 2) return restError(r.status, r.body);
  std::set<std::string> keys;
  const Json body = Json::parse(r.body, nullptr, false);
  // An answer that is not an array leaves the keys empty.
  if (body.is_array())
    for (const auto& row : body) keys.insert(keyText(row.value(key, Json())));
  return rows(keys);
}

Answer StandInBackend::storageAnswer(const Case& c) {
  // Slashes in the path are kept as folder separators, while one in the bucket's name is encoded.
  const std::string object = "/storage/v1/object/" + encode(c.target) + "/" + encode(c.path, "/");
  switch (c.op) {
    case Op::upload:
    case Op::replace: {
      const Reply r = send(c.actor, "POST", object, "x",
                           {{"Content-Type", "image/jpeg"},
                            {"x-upsert", c.op == Op::replace ? "true" : "false"},
                            {"cache-control", "3600"}});
      if (r.status == 200) return rows({c.path});
      // A name already taken counts as invalid input; any other failure counts as refused, with
      // the status and body kept for the message.
      const bool duplicate = r.body.find("\"Duplicate\"") != std::string::npos;
      return outcome(duplicate ? Outcome::invalid : Outcome::refused, std::to_string(r.status) + " " + r.body);
    }
    case Op::removal: {
      // A refused removal removes nothing, as the database's delete policy skips the rows it may not touch.
      const Reply r = send(c.actor, "DELETE", "/storage/v1/object/" + encode(c.target),
                           Json{{"prefixes", {c.path}}}.dump(), {{"Content-Type", "application/json"}});
      std::set<std::string> removed;
      const Json body = Json::parse(r.body, nullptr, false);
      // Reports the names the server says it removed, not the one asked for, so a skipped object
      // shows as an empty set.
      if (r.status == 200 && body.is_array())
        for (const auto& o : body) removed.insert(o.value("name", ""));
      return rows(removed);
    }
    case Op::sessionRead: {
      const Reply r = send(c.actor, "GET", object, {}, {});
      // Only the status counts: a readable object is answered by its path, and any other status by
      // no rows.
      return r.status == 200 ? rows({c.path}) : rows({});
    }
    case Op::publicRead: {
      // As a browser asks for a URL: no key, no token.
      const std::string request = "GET /storage/v1/object/public/" + encode(c.target) + "/" + encode(c.path, "/") +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
      // Goes past the send helper, which would add both credentials.
      const auto [status, body] = rawHttpExchange(harness_->backend().port(), request);
      return status == 200 ? rows({c.path}) : rows({});
    }
    default:
      return outcome(Outcome::error, "not a storage operation");
  }
}

}  // namespace tenvora::test::rules
