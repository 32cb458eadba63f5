/*
 * Checks that the repository keeps the visible tree between refreshes and reads the store again
 * after a change. One test runs a table of changes against a shared store: for each it compares
 * the repository's read counter before and after a refresh, checks the names returned, and
 * refreshes once more to see that the kept answer is used. The changes come from this connection,
 * from a second SQLite connection, and from a switch of the signed-in reader.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>

#include "core/data/models/Property.h"
#include "tests/features/property/PropertyStandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {

class PropertyLocalTree : public PropertyStandIn {
 protected:
  void SetUp() override {
    PropertyStandIn::SetUp();
    ASSERT_TRUE(data->upsertLocalOnly(node("s1", "Sunrise", PropertyType::site)).ok());
    ASSERT_TRUE(data->upsertLocalOnly(node("b1", "Block A", PropertyType::building, "s1")).ok());
  }
  // Builds a stored record rather than a domain model, owned by the fixture's owner.
  Property node(const std::string& id, const std::string& name, PropertyType type,
                std::optional<std::string> parent = std::nullopt) {
    Property p;
    p.propertyId = id;
    p.parentId = std::move(parent);
    p.userId = owner.userId;
    p.propertyName = name;
    p.propertyType = type;
    return p;
  }
  std::vector<std::string> names(const std::vector<PropertyModel>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.propertyName);
    // Sorted so that the checks depend on which nodes are visible and not on the order the
    // repository returns them in.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Another connection to the same file (another process, or a worker's connection) commits a rename.
  void renameFromAnotherConnection(const std::string& id, const std::string& name) {
    // The store is attached under the schema name "local"; this asks SQLite for the path of the
    // file behind it.
    const char* file = sqlite3_db_filename(data->database().handle(), "local");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file, &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // In the second connection the file is the main database, so the table is named without the
    // "local" prefix.
    ASSERT_EQ(sqlite3_prepare_v2(other, "UPDATE Property SET property_name = ? WHERE property_id = ?", -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    // No transaction is open here, so finishing the statement commits the rename.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(st);
    sqlite3_close(other);
  }
};

}  // namespace

// The visible tree is read from the store once while nothing changes; any write to the store, from this
// connection or another, or another reader, reads it again and answers what is stored now.
TEST_F(PropertyLocalTree, AnUnchangedStoreIsNotReadAgainAndAnyChangeIsSeen) {
  struct Case {
    const char* what;
    std::function<void()> between;
    bool readsAgain;
    std::vector<std::string> names;
  };
  // The cases build on each other and must keep their order: f1 is added by one and deleted by the
  // next, and the renamed block stays renamed.
  const std::vector<Case> cases = {
      {"nothing", [] {}, false, {"Block A", "Sunrise"}},
      {"a node written here",
       [this] { ASSERT_TRUE(data->upsertLocalOnly(node("f1", "Ground Floor", PropertyType::floor, "b1")).ok()); },
       true, {"Block A", "Ground Floor", "Sunrise"}},
      {"a node deleted through the repository",
       [this] { ASSERT_TRUE(runTask(repository->deleteProperty("f1")).ok()); }, true, {"Block A", "Sunrise"}},
      {"a rename committed by another connection", [this] { renameFromAnotherConnection("b1", "Block B"); }, true,
       {"Block B", "Sunrise"}},
      {"another reader of the same store",
       [this] {
         // Nothing is written here; just the reader changes, to a manager for whom no node is
         // visible. The user is not set back, so a case added after this one would run as the
         // manager.
         user.role = UserRole::manager;
         user.createdBy = owner.userId;
       },
       true, {}},
  };
  // Fills the kept tree, so that the first case can expect no read at all.
  refresh(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the change, so a tree read made by the change itself would count as well;
    // change and refresh together may read once.
    const int before = repository->localTreeReads();
    c.between();
    const auto nodes = refresh(false);
    EXPECT_EQ(repository->localTreeReads() - before, c.readsAgain ? 1 : 0);
    EXPECT_EQ(names(nodes), c.names);
    // Asked again at once: the same answer, not read again.
    const int after = repository->localTreeReads();
    EXPECT_EQ(names(refresh(false)), c.names);
    EXPECT_EQ(repository->localTreeReads(), after);
  }
}
