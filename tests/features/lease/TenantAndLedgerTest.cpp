/*
 * Drives the lease repository through tenant writes and ledger reads against the fixture's local
 * store. Tests seed rows with keep, which queues nothing for the backend, run a repository call to
 * its end with runTask, then look at the answer, the local rows, the stored files and the queued
 * requests. The signed-in user decides what a read returns, so several tests change the session
 * between calls. Ids are collected into sets where order is not part of the promise.
 */
#include <set>
#include <string>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "core/data/sqlite/Sqlite.h"
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

using TenantWrites = LeaseFixture;
using LedgerReads = LeaseFixture;

// An id left out stays missing, which an update refuses; an empty one is replaced when the tenant
// is created.
TenantModel newTenant(std::optional<std::string> id = std::nullopt) {
  TenantModel t;
  t.tenantId = std::move(id);
  t.tenantFirstName = "Almaz";
  t.tenantLastName = "Bekele";
  return t;
}

TEST_F(TenantWrites, CreateGivesAnIdOwnerAndCreatorAndStoresItsFiles) {
  // The tenant arrives with an empty id, so the repository has to make a UUID before it can name
  // the folder for the files. An id that is already set, such as t1 in later tests, is kept.
  const auto created = runTask(repo->createTenant(session->user().value(), std::string("id bytes"),
                                                  std::string("picture bytes"), newTenant("")));
  ASSERT_TRUE(created.ok()) << created.failure().message;
  const TenantModel& t = created.value();
  ASSERT_TRUE(isUuid(*t.tenantId));
  EXPECT_EQ(t.userId, owner.userId);
  EXPECT_EQ(t.createdBy, owner.userId);
  const QString folder = productFile("Pictures/Tenant Files/" + QString::fromStdString(*t.tenantId));
  EXPECT_TRUE(QString::fromStdString(*t.tenantPictureUrl).startsWith(folder + "/picture_"));
  EXPECT_TRUE(QString::fromStdString(*t.tenantIdUrl).startsWith(folder + "/id_"));
  EXPECT_TRUE(QString::fromStdString(*t.tenantIdUrl).endsWith(".jpg"));
  EXPECT_EQ(local<Tenant>().size(), 1u);
  // Storing two files and one row still queues a single request.
  EXPECT_EQ(queued(), std::vector<std::string>{"POST tenants"});
}

TEST_F(TenantWrites, AFileThatCannotBeStoredWritesNothing) {
  // A plain file where the tenant's folder belongs: the folder cannot be made.
  QDir().mkpath(productFile("Pictures/Tenant Files"));
  QFile blocker(productFile("Pictures/Tenant Files/t1"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The file is stored before the row, so a failure here leaves neither a local change nor a
  // queued request to undo.
  const auto created = runTask(repo->createTenant(session->user().value(), std::nullopt, std::string("pic"), newTenant("t1")));
  ASSERT_FALSE(created.ok());
  EXPECT_TRUE(created.failure().message.starts_with("Exception: Failed to store file locally for tenant t1: "))
      << created.failure().message;
  // Gives the update a stored row to work on. It meets the same blocked folder but answers with a
  // general message, where create names the tenant and the cause.
  keep(tenant("t1"));
  const auto updated = runTask(repo->updateTenant(TenantModel::fromStoredRecord(tenant("t1")), std::nullopt,
                                                  std::string("pic"), false, false));
  EXPECT_EQ(updated.failure().message, "Failed to update tenant");
  // Covers both calls: neither the failed create nor the failed update queued anything.
  EXPECT_TRUE(queued().empty());
}

TEST_F(TenantWrites, UpdateNeedsAnIdAndRemoveWinsOverNewBytes) {
  const auto noId = runTask(repo->updateTenant(newTenant(), std::nullopt, std::nullopt, false, false));
  ASSERT_FALSE(noId.ok());
  EXPECT_EQ(noId.failure().kind, FailureKind::sessionSetup);
  EXPECT_EQ(noId.failure().message, "Tenant ID is required for updating.");

  auto created = runTask(repo->createTenant(session->user().value(), std::nullopt, std::string("old"), newTenant("t1")));
  ASSERT_TRUE(created.ok());
  const QString oldPicture = QString::fromStdString(*created.value().tenantPictureUrl);
  TenantModel t = created.value();
  // An update keeps the creator it is handed and does not put the signed-in user in its place.
  t.createdBy = "someone-else";
  clock->advance(std::chrono::seconds(1));
  // The last flag removes the picture and wins over the new bytes passed in the same call: the URL
  // is cleared and the old file deleted.
  const auto updated = runTask(repo->updateTenant(t, std::nullopt, std::string("new"), false, true));
  ASSERT_TRUE(updated.ok());
  EXPECT_FALSE(updated.value().tenantPictureUrl);
  EXPECT_EQ(updated.value().createdBy, "someone-else");
  EXPECT_FALSE(QFileInfo::exists(oldPicture));
  EXPECT_EQ(filesIn("Pictures/Tenant Files/t1").size(), 1u);  // the new bytes were still stored
}

TEST_F(TenantWrites, RemoveDeletesEveryLeaseOfTheTenantFirst) {
  keep(tenant("t1"));
  for (const char* c : {"c1", "c2"}) {
    keep(contract(c, "room-1", "t1"));
    keep(agreement(std::string("a-") + c, c, "room-1"));
    keep(payment(std::string("p-") + c, std::string("a-") + c, "room-1"));
  }
  // Each of the two leases has a contract, an agreement and a payment, so six deletes come before
  // the tenant's own, seven in all. The tenant goes last so that no lease is left pointing at a
  // deleted tenant.
  ASSERT_TRUE(runTask(repo->removeTenant("t1")).ok());
  EXPECT_TRUE(local<Tenant>().empty());
  EXPECT_TRUE(local<Contract>().empty());
  EXPECT_TRUE(local<Payment>().empty());
  EXPECT_EQ(queued().back(), "DELETE tenants");
  EXPECT_EQ(queued().size(), 7u);
  // Removing an unknown tenant succeeds, so repeating a removal does no harm.
  EXPECT_TRUE(runTask(repo->removeTenant("nobody")).ok());
}

TEST_F(TenantWrites, ReassignReleasesTheOldAndPlacesTheNew) {
  struct Case {
    const char* name;
    std::optional<std::string> oldId, newId;
    std::optional<std::string> t1Unit, t2Unit;
  };
  // Every round starts with t1 on room-1 and t2 unplaced, and assigns room-9. When old and new are
  // the same tenant, the release has to come before the placing; the other way round would leave
  // t1 without a unit. Ids with no row are skipped without an error.
  const std::vector<Case> cases{
      {"only a new tenant", std::nullopt, "t2", "room-1", "room-9"},
      {"only an old tenant", "t1", std::nullopt, std::nullopt, std::nullopt},
      {"the same tenant ends assigned", "t1", "t1", "room-9", std::nullopt},
      {"unknown ids pass", "ghost", "ghost", "room-1", std::nullopt},
  };
  for (const auto& c : cases) {
    keep(tenant("t1", "room-1"));
    Tenant t2 = tenant("t2");
    keep(t2);
    // The new tenant's id comes before the old one's in the arguments; both are optional strings,
    // so the compiler would not notice a swap.
    ASSERT_TRUE(runTask(repo->reassignTenant("room-9", c.newId, c.oldId)).ok()) << c.name;
    EXPECT_EQ(local<Tenant>({Condition::eq("tenantId", "t1")}).front().propertyId, c.t1Unit) << c.name;
    EXPECT_EQ(local<Tenant>({Condition::eq("tenantId", "t2")}).front().propertyId, c.t2Unit) << c.name;
    // Takes both tenants off their units so that one case's placing cannot leak into the next.
    for (const char* id : {"t1", "t2"}) {
      Tenant reset = tenant(id);
      keep(reset);
    }
    ASSERT_TRUE(data->upsertLocalOnly(t2).ok());
  }
}

TEST_F(LedgerReads, LandlordSeesEverythingOrderedAndUniqueAndRecoversContractsThroughAgreements) {
  Contract early = contract("c1", "room-1", "t1");
  Contract late = contract("c2", "room-2", "t2");
  // A later start than c1's, and saved after it, so the order checked below comes from sorting and
  // not from the order of saving.
  late.contractStartDate = DateTime::utc(2026, 6, 1);
  keep(early);
  keep(late);
  keep(agreement("a1", "c1", "room-1"));
  Payment may = payment("p1", "a1", "room-1");
  may.actualPayedDate = DateTime::utc(2026, 5, 1);
  keep(may);
  keep(payment("p2", "a1", "room-1"));  // 5 January
  keep(tenant("t1"));
  Tenant again = tenant("t1");
  again.tenantFirstName = "Later";
  ASSERT_TRUE(data->upsertLocalOnly(Tenant{again}).ok());  // same id: replaces the row
  auto ledger = runTask(repo->getLedgerData(std::nullopt));
  ASSERT_TRUE(ledger.ok());
  EXPECT_EQ(ledger.value().contracts.front().contractId, "c2");  // latest start first
  EXPECT_EQ(ledger.value().payments.front().paymentId, "p2");    // earliest first
  ASSERT_EQ(ledger.value().tenants.size(), 1u);
  EXPECT_EQ(ledger.value().tenants.front().tenantFirstName, "Later");

  // For one unit: its payments through its agreements, its tenants by contract or by placement.
  keep(tenant("t3", "room-1"));
  // t1 has no unit of its own and is found through contract c1; t3 has no contract and is found
  // through its placement. Contract c2 on room-2 drops out.
  ledger = runTask(repo->getLedgerData(std::string("room-1")));
  ASSERT_TRUE(ledger.ok());
  EXPECT_EQ(ledger.value().contracts.size(), 1u);
  EXPECT_EQ(ledger.value().payments.size(), 2u);
  std::set<std::string> tenants;
  for (const auto& t : ledger.value().tenants) tenants.insert(*t.tenantId);
  EXPECT_EQ(tenants, (std::set<std::string>{"t1", "t3"}));

  // A missing user is a failure, not an empty ledger, so a caller can tell signed out from nothing
  // to show.
  session->setUser(std::nullopt);
  EXPECT_EQ(runTask(repo->getLedgerData(std::nullopt)).failure().message, "User not authenticated.");
}

TEST_F(LedgerReads, ContractsComeBackThroughAgreementsWhenNoneMatched) {
  keep(contract("c1", "room-1", "t1"));
  keep(agreement("a1", "c1", "room-1"));
  Contract elsewhere = contract("c1", "room-1", "t1");
  // The contract sits under the unit; the agreement is read for a unit the contract does not name.
  Agreement stray = agreement("a2", "c1", "room-5");
  keep(stray);
  // No contract names room-5, so the direct match is empty. Agreement a2 does name it and points
  // to c1, which is then fetched by its id although it belongs to room-1.
  const auto ledger = runTask(repo->getLedgerData(std::string("room-5")));
  ASSERT_TRUE(ledger.ok());
  ASSERT_EQ(ledger.value().contracts.size(), 1u);
  EXPECT_EQ(ledger.value().contracts.front().contractId, "c1");
  // Pins the route as well as the result: the contract must have come from the fallback.
  EXPECT_TRUE(log.contains("Found 1 contracts by agreement references"));
}

TEST_F(LedgerReads, AReadTheAccountChangesUnderAnswersWhoeverIsSignedInWhenItLands) {
  keep(contract("c1", "room-1", "t1"));
  keep(agreement("a1", "c1", "room-1"));
  keep(payment("p1", "a1", "room-1"));
  struct Case {
    const char* name;
    std::optional<UserModel> next;
    bool ok;
  };
  const std::vector<Case> cases{
      {"a member without grants reads nothing", userModel("staff-1", UserRole::manager, owner.userId), true},
      {"signed out", std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Each round starts as the landlord, who would see all three rows; an answer still holding
    // them would show that the old user's rights were applied.
    session->setUser(userModel(owner.userId, UserRole::landlord));
    auto read = repo->getLedgerData(std::nullopt);  // runs to the worker's answer and waits there
    // The change falls between the start of the read and its landing. The repository has to look
    // at the session again before it answers, or one account's rows would reach another.
    session->setUser(c.next);
    const auto ledger = runTask(std::move(read));
    ASSERT_EQ(ledger.ok(), c.ok) << c.name;
    if (c.ok) EXPECT_EQ(ledger.value(), LedgerData{}) << c.name;
    else EXPECT_TRUE(ledger.failure().message.ends_with("User not authenticated.")) << ledger.failure().message;
  }
}

TEST_F(LedgerReads, TheWorkersReaderSeesTheLastCommitInOneSnapshotAndWritesNothing) {
  keep(payment("p1", "a1", "room-1"));
  auto opened = data->openReader();
  ASSERT_TRUE(opened.ok()) << opened.failure().message;
  sqlite::Database& reader = *opened.value();
  const auto ids = [&] {
    std::set<std::string> out;
    // Held: a range over the value of a temporary Result would outlive it.
    const auto rows = DataRepository::getFrom<Payment>(reader, RecordQuery{});
    for (const auto& p : rows.value()) out.insert(*p.paymentId);
    return out;
  };
  // In SQLite a plain BEGIN takes no snapshot yet; the first read does. The ids() call right after
  // it therefore fixes the view before p2 is written.
  reader.exec("BEGIN");
  EXPECT_EQ(ids(), (std::set<std::string>{"p1"}));
  keep(payment("p2", "a1", "room-1"));  // the UI's write is not held up by the open read
  EXPECT_EQ(ids(), (std::set<std::string>{"p1"})) << "one snapshot for the whole read";
  // Ending the transaction lets go of the snapshot, so the next read sees p2.
  reader.exec("COMMIT");
  EXPECT_EQ(ids(), (std::set<std::string>{"p1", "p2"}));
  // The reader cannot write: the delete throws, and both payments are still there through the main
  // connection.
  EXPECT_THROW(reader.execute("DELETE FROM local.\"Payment\""), sqlite::Error);
  EXPECT_EQ(local<Payment>().size(), 2u);
}

TEST_F(LedgerReads, AnInvitedUserSeesTheGrantedUnitsAndOnlyTheirTenants) {
  const std::string me = "staff-1";
  session->setUser(userModel(me, UserRole::manager, owner.userId));
  // Belonging to the owner's account is not enough. Without a grant the read succeeds with an
  // empty ledger.
  auto empty = runTask(repo->getLedgerData(std::nullopt));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), LedgerData{});

  keep(UserPropertyAccess::make(me, "room-1"));
  keep(contract("c1", "room-1", "t1"));
  keep(contract("c2", "room-2", "t2"));
  Contract unplaced = contract("c3", "room-1", "t3");
  // A contract without a unit cannot be matched to a grant. It is still handed over, but it does
  // not bring its tenant t3 along.
  unplaced.propertyId.reset();
  keep(unplaced);
  keep(tenant("t1"));
  keep(tenant("t2"));
  keep(tenant("t3"));
  keep(tenant("t4", "room-1"));
  keep(tenant("t5"));
  const auto ledger = runTask(repo->getLedgerData(std::nullopt));
  ASSERT_TRUE(ledger.ok());
  std::set<std::string> contracts, tenants;
  for (const auto& c : ledger.value().contracts) contracts.insert(*c.contractId);
  for (const auto& t : ledger.value().tenants) tenants.insert(*t.tenantId);
  // As the backend hands them: the unplaced contract, but a tenant only on a granted unit or of a contract there.
  EXPECT_EQ(contracts, (std::set<std::string>{"c1", "c3"}));
  // t1 comes through contract c1 on the granted room-1 and t4 through its placement there. t2 is
  // leased on room-2, t3 only on the unplaced contract, and t5 has no link at all.
  EXPECT_EQ(tenants, (std::set<std::string>{"t1", "t4"}));
}

TEST_F(LedgerReads, AvailableTenantsAreUnplacedAndWithoutAnOpenContract) {
  keep(tenant("free"));
  keep(tenant("placed", "room-1"));
  keep(tenant("leased"));
  // This tenant has no unit on its own row, so only the open contract keeps it off the list.
  keep(contract("c1", "room-2", "leased"));
  keep(tenant("ended"));
  Contract old = contract("c2", "room-3", "ended");
  // An ended contract no longer holds its tenant, who becomes available again.
  old.contractEndedOn = DateTime::utc(2026, 2, 1);
  keep(old);
  const auto tenants = runTask(repo->getAvailableTenants());
  ASSERT_TRUE(tenants.ok());
  std::set<std::string> ids;
  for (const auto& t : tenants.value()) ids.insert(*t.tenantId);
  EXPECT_EQ(ids, (std::set<std::string>{"free", "ended"}));
  session->setUser(std::nullopt);
  EXPECT_EQ(runTask(repo->getAvailableTenants()).failure().message, "Exception: User not authenticated.");
}

TEST_F(LedgerReads, AssignmentIsRefusedOnAnyTenantedOpenContractUpOrDownTheTree) {
  keep(property("site", std::nullopt, PropertyType::site));
  keep(property("bldg", "site", PropertyType::building));
  keep(property("room-a", "bldg"));
  keep(property("room-b", "bldg"));
  keep(property("other", std::nullopt, PropertyType::site));
  // Open but without a tenant, so it blocks nothing. If it counted, room-b below would be refused
  // because of its parent.
  keep(contract("c-bldg-open-no-tenant", "bldg", std::nullopt));
  keep(contract("c-a", "room-a", "busy"));
  Contract ended = contract("c-old", "other", "former");
  ended.contractEndedOn = DateTime::utc(2026, 1, 1);
  keep(ended);
  struct Case {
    std::optional<std::string> unit, tenantId;
    bool allowed;
  };
  // The lease on room-a blocks the room itself, its building and the site above, as the search
  // goes down through children of children. When both a unit and a tenant are given, each must be
  // free: "other" is, but "busy" still has an open contract.
  const std::vector<Case> cases{
      {"room-b", std::nullopt, true},  // a sibling room is no relative
      {"bldg", std::nullopt, false},
      {"site", std::nullopt, false},
      {"room-a", std::nullopt, false},
      {"other", std::nullopt, true},    // only an ended contract
      {std::nullopt, "busy", false},
      {std::nullopt, "former", true},
      {"other", "busy", false},
  };
  for (const auto& c : cases) {
    const auto answer = runTask(repo->validateLeaseAssignment(c.unit, c.tenantId));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value(), c.allowed) << c.unit.value_or("-") << " " << c.tenantId.value_or("-");
  }
  // With neither a unit nor a tenant there is nothing to check, which is a failure and not a yes.
  EXPECT_EQ(runTask(repo->validateLeaseAssignment(std::nullopt, std::nullopt)).failure().message,
            "Failed to validate lease assignment locally");
}

TEST_F(LedgerReads, AParentCycleEndsTheWalk) {
  // x and y are each other's parent, so a walk that did not remember the units it had visited
  // would never return. The contract on y must still be found from x.
  keep(property("x", "y"));
  keep(property("y", "x"));
  keep(contract("c1", "y", "t1"));
  const auto answer = runTask(repo->validateLeaseAssignment(std::string("x"), std::nullopt));
  ASSERT_TRUE(answer.ok());
  EXPECT_FALSE(answer.value());
}

TEST_F(LedgerReads, LocalLeasesAreTheOpenOnesLatestStartFirstWithTheirLatestPayment) {
  Contract first = contract("c1", "room-1", "t1");
  Contract second = contract("c2", "room-2", "t2");
  second.contractStartDate = DateTime::utc(2026, 2, 1);
  Contract ended = contract("c3", "room-3", "t3");
  ended.contractEndedOn = DateTime::utc(2026, 2, 1);
  for (const auto& c : {first, second, ended}) keep(c);
  keep(contract("c4", "room-4", "t4"));  // no agreement: left out
  keep(agreement("a1", "c1", "room-1"));
  keep(agreement("a2", "c2", "room-2"));
  keep(agreement("a3", "c3", "room-3"));
  Payment may = payment("p2", "a1", "room-1");
  may.actualPayedDate = DateTime::utc(2026, 5, 1);
  keep(payment("p1", "a1", "room-1"));
  keep(may);
  keep(tenant("t1"));
  // c3 has ended and c4 has no agreement, which leaves c2, started in February, ahead of c1.
  const auto leases = runTask(repo->getLeases(false));
  ASSERT_TRUE(leases.ok()) << leases.failure().message;
  ASSERT_EQ(leases.value().size(), 2u);
  EXPECT_EQ(leases.value()[0].contract.contractId, "c2");
  // A lease without payments carries the empty payment, and one whose tenant row is not stored has
  // no tenant; neither is dropped for it.
  EXPECT_EQ(leases.value()[0].payment, emptyPayment());
  EXPECT_FALSE(leases.value()[0].tenant);
  // The May payment wins over p1, which the store also holds for the same agreement.
  EXPECT_EQ(leases.value()[1].payment.paymentId, "p2");
  EXPECT_EQ(leases.value()[1].tenant->tenantLastName, "");
}

}  // namespace
}  // namespace tenvora::test
