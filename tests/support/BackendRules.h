#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Json.h"

// The backend's rules as one table of cases that every backend must answer alike: the loopback stand-in and
// the hosted backend's migrations on PostgreSQL. Texts may name accounts as "@owner", "@second", "@member",
// "@colleague", "@blocked" and "@newcomer"; each backend puts in its own ids.
namespace tenvora::test::rules {

// The newcomer has an account but no "users" row yet.
enum class Actor { anonymous, owner, second, member, colleague, blocked, newcomer };
enum class Op {
  read,        // rows of a table (all, or by key): their keys
  readColumn,  // one column of the row of a key: its value as text
  insert,      // a new row
  upsert,      // a row, merged into an existing one with the same key
  update,      // changes to the row of a key: the keys of the rows changed
  remove,      // the row of a key: the keys of the rows removed
  procedure,   // a remote procedure
  upload,      // a new object
  replace,     // an object, replacing an existing one of that path
  removal,     // one object: the paths removed
  sessionRead,  // one object read with a session: its path when readable
  publicRead    // one object read at the public route, without a key: its path when readable
};
enum class Outcome { rows, refused, notPresent, stillReferenced, invalid, unknown, error };

struct Answer {
  Outcome outcome = Outcome::rows;
  std::set<std::string> keys;  // for rows
  std::optional<std::string> after;  // the value a case's effect check read afterwards
  std::string detail;          // what the backend said, for a failure's message; not compared

  bool operator==(const Answer& o) const { return outcome == o.outcome && keys == o.keys && after == o.after; }
  std::string text() const;
};
Answer rows(std::set<std::string> keys);
Answer outcome(Outcome o, std::string detail = {});

struct Case {
  std::string name;
  Actor actor = Actor::owner;
  Op op = Op::read;
  std::string target;  // table, bucket or procedure
  std::string key;     // read, update, remove: the key value (read: empty for every row); readColumn: "key/column"
  Json row = Json::object();  // insert, upsert, update
  std::string path;           // object path
  Answer expected;
  // The effect: "table/key/column" read after the case by the table's owner, its value as text ("(none)" when
  // empty, "(gone)" without the row) in expected.after. Empty: not read.
  std::string after;
};
// The case, stating the value the column holds after it.
Case withAfter(Case c, std::string tableKeyColumn, std::string value);
// The text of a column of the row of a key among a table's rows, as the effect check compares it.
std::string afterValue(const std::string& table, const Json& rows, const std::string& key, const std::string& column);

// The rows every backend starts from: two landlords, a member of the first one granted one room and a colleague
// with no grant, the first landlord's rows in every table, one site of the second landlord, and a blocked
// landlord with one site.
struct FixtureRow {
  std::string table;
  Json row;
};
const std::vector<FixtureRow>& fixtureRows();
// The first landlord's objects in every bucket, one in a folder whose record does not exist, one in the folder of a
// record the second landlord made afterwards.
struct FixtureObject {
  std::string bucket, path;
};
const std::vector<FixtureObject>& fixtureObjects();
// The object an assistant of the first landlord uploaded before the record existed; the landlord then removed
// the assistant ("former@example.com").
const FixtureObject& formerMembersObject();
// The ID scan the member uploaded for a tenant whose row has not arrived yet.
const FixtureObject& membersUnfiledObject();

const std::vector<Case>& cases();
// The fixture row of a key (a generated key: the row's place among the table's rows); empty when none.
Json fixtureRow(const std::string& table, const std::string& key);
// The cases of one family, each in its own file (BackendRule<family>.cpp).
void referenceCases(std::vector<Case>& v);       // every reference column names only a readable row
void revocationCases(std::vector<Case>& v);      // withdrawn grants, and objects before their record
void keyAndPlaceCases(std::vector<Case>& v);     // keys never change, a member's node never goes to the root
void pendingAccountCases(std::vector<Case>& v);  // accounts without a "users" row yet
void storedValueCases(std::vector<Case>& v);     // dates and numbers in one form on both backends

// The account ids of one backend, put in for the "@" names.
struct Accounts {
  std::string owner, second, member, colleague, blocked, newcomer;
  const std::string& of(Actor a) const;
};
std::string resolve(const std::string& text, const Accounts& ids);
Json resolve(const Json& value, const Accounts& ids);
Case resolve(const Case& c, const Accounts& ids);

// The table key of each table.
std::string keyOf(const std::string& table);
// A procedure's answer as keys: each member and its value, the server time only as whether it is UTC.
std::set<std::string> procedureKeys(const Json& answer);

// A backend that runs one case at a time, each from the fixture.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  virtual const Accounts& accounts() const = 0;
  // The answer of a resolved case; whatever it changes is undone before the next.
  virtual Answer run(const Case& c) = 0;
};

// The message of a case that one of the backends answers otherwise, or none when all answer as expected.
std::optional<std::string> mismatch(const Case& c, const std::vector<Backend*>& backends);

}  // namespace tenvora::test::rules
