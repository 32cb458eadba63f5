#pragma once
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/backend/BackendClient.h"
#include "core/data/models/StoredRecord.h"
#include "core/data/queue/BackendTables.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "tests/support/EventLoop.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// A data repository on `folder` with the real local schema, whose queued writes go to the stand-in as
// `client`'s signed-in account. Restored quarantines find nothing on the backend. Link tenvora_data and
// tenvora_local_backend to use it.
inline std::shared_ptr<DataRepository> openStandInRepository(local::LocalBackendHarness& harness,
                                                             std::shared_ptr<BackendClient> client,
                                                             std::function<std::optional<std::string>()> currentUser,
                                                             const QString& folder, std::shared_ptr<Clock> clock) {
  DataRepositoryConfig c;
  c.backendUrl = harness.config().url;
  c.anonKey = harness.config().anonKey;
  c.httpClient = harness.http();
  // Asks the client at each call instead of copying the token now, so a later sign-in or refresh
  // is picked up. The capture also keeps the client alive as long as the repository's
  // configuration.
  c.accessToken = [client] { return client->accessToken(); };
  c.currentUserId = std::move(currentUser);
  c.existsRemotely = [](std::string, std::string, std::vector<std::string>)
      -> QCoro::Task<Result<std::set<std::string>>> { co_return std::set<std::string>{}; };
  // No last user is ever reported, and the one handed over to be remembered is dropped, so nothing
  // about the user carries over between openings through this setting.
  c.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  c.folder = folder;
  // A failed migration is turned into an exception here, because this callback has no result to
  // return.
  c.migrateLocal = [](sqlite::Database& db) {
    auto applied = applyMigrations(db, schemaMigrations());
    if (!applied) throw std::runtime_error(applied.failure().message);
  };
  c.clock = std::move(clock);
  auto created = DataRepository::create(c);
  // The failure text is read only when the expectation fails, so a successful result is never
  // asked for its failure.
  EXPECT_TRUE(created.ok()) << created.failure().message;
  // EXPECT_TRUE records the failure but goes on, hence the explicit return. Callers get null when
  // creating or initializing failed and must check before use.
  if (!created.ok()) return nullptr;
  auto ready = created.value()->initialize();
  EXPECT_TRUE(ready.ok()) << ready.failure().message;
  return ready.ok() ? created.value() : nullptr;
}

// Writes the record locally and queues its upsert, as a screen's save does.
inline void saveRecord(DataRepository& repo, const StoredRecord& record) {
  // The record is a variant, so the visit picks the upsert for the type it holds. runTask waits
  // for the task to finish before the result is checked.
  std::visit(
      [&repo](const auto& r) {
        auto written = runTask(repo.upsert(r));
        // A failed ASSERT leaves only this lambda: the test is marked as failed but its body
        // continues after the helper.
        ASSERT_TRUE(written.ok()) << written.failure().message;
      },
      record);
}

// Deletes the record locally and queues its backend delete.
inline void removeRecord(DataRepository& repo, const StoredRecord& record) {
  // Takes the whole record, not just an id, since its type decides which delete is called.
  std::visit(
      [&repo](const auto& r) {
        auto deleted = runTask(repo.deleteRecord(r));
        ASSERT_TRUE(deleted.ok()) << deleted.failure().message;
      },
      record);
}

// The keys of the rows a backend table holds.
inline std::set<std::string> backendIds(local::LocalBackendHarness& harness, const std::string& table) {
  std::set<std::string> ids;
  const std::string key = primaryKeyColumnFor(table);
  // Expects the key column to hold a string in each row; a number or null there would throw.
  for (const auto& row : harness.backend().adminRows(table)) ids.insert(row[key].get<std::string>());
  return ids;
}

// The backend row of one key, or null.
inline Json backendRow(local::LocalBackendHarness& harness, const std::string& table, const std::string& id) {
  // Scans the whole table, which suits the small tables of a test.
  const std::string key = primaryKeyColumnFor(table);
  for (const auto& row : harness.backend().adminRows(table))
    if (row[key] == id) return row;
  return Json();
}

// Small records of one owner, enough for the backend to take them.
inline Property sampleProperty(const std::string& ownerId, const std::string& id,
                               std::optional<std::string> parent = std::nullopt) {
  Property p;
  p.propertyId = id;
  p.parentId = std::move(parent);
  p.userId = ownerId;
  // The name carries the start of the id so records can be told apart: "ab12-77" gives "Property
  // ab12".
  p.propertyName = "Property " + id.substr(0, 4);
  p.propertyType = PropertyType::site;
  return p;
}
inline Tenant sampleTenant(const std::string& ownerId, const std::string& id, std::string name = "Abebe") {
  Tenant t;
  t.tenantId = id;
  t.userId = ownerId;
  t.tenantFirstName = std::move(name);
  return t;
}
inline Contract sampleContract(const std::string& ownerId, const std::string& id, const std::string& propertyId,
                               std::optional<std::string> tenantId = std::nullopt) {
  Contract c;
  c.contractId = id;
  c.userId = ownerId;
  c.tenantId = std::move(tenantId);
  c.propertyId = propertyId;
  c.propertyType = PropertyType::room;
  // Fixed dates, not ones taken from the clock, keep the contract's one-year span the same in each
  // run.
  c.contractStartDate = DateTime::utc(2026, 1, 1);
  c.isDurationPreferred = false;
  c.contractEndDate = DateTime::utc(2027, 1, 1);
  return c;
}
inline Agreement sampleAgreement(const std::string& ownerId, const std::string& id, const std::string& contractId,
                                 const std::string& propertyId) {
  Agreement a;
  a.agreementId = id;
  a.contractId = contractId;
  a.paymentCycle = 1;
  // The same amount samplePayment pays, so one sample payment covers the rent of one cycle.
  a.rentPrice = 1500.0;
  a.userId = ownerId;
  a.propertyId = propertyId;
  return a;
}
inline Payment samplePayment(const std::string& ownerId, const std::string& id, const std::string& agreementId,
                             const std::string& propertyId) {
  Payment p;
  p.paymentId = id;
  p.agreementId = agreementId;
  p.actualPayedDate = DateTime::utc(2026, 1, 5);
  p.paidAmount = 1500.0;
  // Together with the amount, this pays the first cycle of sampleAgreement in full.
  p.paidForCycle = 1;
  p.userId = ownerId;
  p.propertyId = propertyId;
  return p;
}
inline PropertyLog sampleLog(const std::string& ownerId, const std::string& id, const std::string& propertyId) {
  PropertyLog l;
  l.logId = id;
  l.propertyId = propertyId;
  l.userId = ownerId;
  l.logType = "note";
  l.title = "Note";
  return l;
}

}  // namespace tenvora::test
