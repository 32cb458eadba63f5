// One store holds two landlords' rows and every row a member's grants may or may not open (a room, a building, a
// site; rows that name no property; nodes the member made, under a visible node and not). For each user, every read that feeds a screen, a
// figure or a document answers exactly the rows the stand-in hands that user.
#include <map>
#include <set>

#include "core/data/access/WhoseRows.h"
#include "core/data/models/BackendRowForms.h"
#include "features/finance/data/tax/TaxLocalRecords.h"
#include "features/lease/data/LeaseRemoteDataSource.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/lease/data/LocalPropertyAccess.h"
#include "features/property/data/LocalVisibleProperties.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/data/PropertyLogRepositoryImpl.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/data/PropertyRepositoryImpl.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {
namespace {

using Ids = std::set<std::string>;

class WhoseRowsTable : public ::testing::Test {
 protected:
  // The order matters: the accounts come first because staff and rows carry their ids, the
  // repository must exist before seed() writes to it, and the services under test are then built
  // on the filled store.
  void SetUp() override {
    a = harness.landlord("a@example.com");
    b = harness.landlord("b@example.com");
    onRoom = harness.staff("room@example.com", a.userId);
    onBuilding = harness.staff("building@example.com", a.userId, "assistant");
    onSite = harness.staff("site@example.com", a.userId);
    client = harness.makeClient();
    // The user id is asked for through a callback, so the repository follows the session when
    // disagreements() puts another user into it.
    data = openStandInRepository(harness, client, [this] { return userId(); }, home.path(), clock);
    ASSERT_TRUE(data);
    seed();
    visible = std::make_shared<LocalVisibleProperties>(data, session);
    LeaseRepositoryDeps deps;
    deps.remote = std::make_shared<LeaseRemoteDataSourceImpl>(client);
    deps.session = session;
    deps.properties = std::make_shared<LocalPropertyAccess>(data);
    deps.data = data;
    deps.clock = clock;
    leases = std::make_shared<LeaseRepositoryImpl>(deps);
    properties = std::make_shared<PropertyRepositoryImpl>(
        data, std::make_shared<PropertyRemoteDataSourceImpl>(client), session, [] { return std::string("x"); },
        PropertyRepositoryImpl::Options{clock, {}, {}});
  }

  // Empty until the first setUser, and so also while seed() writes.
  std::optional<std::string> userId() const {
    return session->user() ? std::optional(session->user()->userId) : std::nullopt;
  }

  // On the stand-in and in the local store alike.
  template <class Record>
  void both(Record record) {
    Json row = *toBackendRow(StoredRecord(record), clock->now());
    if constexpr (!std::is_same_v<Record, UserPropertyAccess>)
      if (!record.propertyId && row.contains("property_id")) row["property_id"] = nullptr;  // the log's form sends ""
    harness.backend().adminInsert(tableOf(record), row);
    ASSERT_TRUE(data->upsertLocalOnly(record).ok());
  }
  // The overload is picked by the record's type, so both() does not compile for a record type that
  // has no table named here.
  static std::string tableOf(const Property&) { return "properties"; }
  static std::string tableOf(const Tenant&) { return "tenants"; }
  static std::string tableOf(const Contract&) { return "lease_contracts"; }
  static std::string tableOf(const Agreement&) { return "lease_agreements"; }
  static std::string tableOf(const Payment&) { return "lease_payments"; }
  static std::string tableOf(const PropertyLog&) { return "property_logs"; }
  static std::string tableOf(const UserPropertyAccess&) { return "user_property_access"; }

  // The owner is the landlord whose tree the node belongs to, while createdBy may name a member,
  // which gives nodes that a member made inside a landlord's tree.
  void node(const std::string& owner, const std::string& id, std::optional<std::string> parent,
            std::optional<std::string> createdBy = std::nullopt) {
    Property p = sampleProperty(owner, id, std::move(parent));
    p.createdBy = std::move(createdBy);
    both(p);
  }
  void log(const std::string& owner, const std::string& id, std::optional<std::string> at, const char* type,
           bool resolved = false) {
    PropertyLog l = sampleLog(owner, id, at.value_or(""));
    // The sample builder is handed a plain id, so the optional is set again here; without this a
    // log without a property would carry an empty string instead of no value.
    l.propertyId = std::move(at);
    l.logType = type;
    l.amount = 100;
    l.createdAt = DateTime::utc(2026, 1, 5);
    if (resolved) l.resolvedAt = DateTime::utc(2026, 1, 6);
    both(l);
  }
  // A tenant, its contract, the agreement and one payment; `at` empty for rows that name no property, `rowsAt` for
  // the agreement's and payment's own property.
  void lease(const std::string& owner, const std::string& n, std::optional<std::string> at,
             std::optional<std::string> tenantAt, std::optional<std::string> rowsAt) {
    Tenant t = sampleTenant(owner, "t-" + n);
    t.propertyId = std::move(tenantAt);
    both(t);
    Contract c = sampleContract(owner, "c-" + n, at.value_or(""), t.tenantId);
    c.propertyId = std::move(at);
    both(c);
    Agreement ag = sampleAgreement(owner, "a-" + n, "c-" + n, rowsAt.value_or(""));
    // Copied, not moved, because the payment below still needs the value.
    ag.propertyId = rowsAt;
    both(ag);
    Payment p = samplePayment(owner, "p-" + n, "a-" + n, rowsAt.value_or(""));
    p.propertyId = std::move(rowsAt);
    both(p);
  }
  void grant(const local::LocalBackend::Account& member, const std::string& node) {
    both(UserPropertyAccess::make(member.userId, node));
  }

  // a: site S > building B > floor F > rooms R1, R2 and R5; S > building B2 > room R3; site S2 > room R4. The
  // member on a room made R5, S2 and R4. b: site T > room U.
  void seed() {
    node(a.userId, "S", std::nullopt);
    node(a.userId, "B", "S");
    node(a.userId, "F", "B");
    node(a.userId, "R1", "F");
    node(a.userId, "R2", "F");
    node(a.userId, "R5", "F", onRoom.userId);
    node(a.userId, "B2", "S");
    node(a.userId, "R3", "B2");
    node(a.userId, "S2", std::nullopt, onRoom.userId);
    node(a.userId, "R4", "S2", onRoom.userId);
    node(b.userId, "T", std::nullopt);
    node(b.userId, "U", "T");
    // The tenant, contract, agreement and payment all name the room.
    lease(a.userId, "r1", "R1", "R1", "R1");
    // The tenant names no property here, so its contract is its one link to the room.
    lease(a.userId, "r2", "R2", std::nullopt, "R2");
    // Only the contract names the room; the agreement and the payment have to be placed through
    // it.
    lease(a.userId, "r3", "R3", std::nullopt, std::nullopt);
    lease(a.userId, "none", std::nullopt, std::nullopt, std::nullopt);
    // Placed on the building itself, above the room that one member is granted and at the very
    // node another is granted.
    lease(a.userId, "b", "B", std::nullopt, "B");
    lease(a.userId, "off", "R3", std::nullopt, "R1");  // its agreement and payment name a room of another floor
    lease(b.userId, "u", "U", "U", "U");
    // No contract and no property: nothing but the owner ties this tenant to anyone.
    Tenant free = sampleTenant(a.userId, "t-free");
    both(free);
    Tenant onB = sampleTenant(a.userId, "t-onB");
    onB.propertyId = "B";
    both(onB);
    // Logs sit on a room, a floor, a building, a site, a room of the other building and nowhere,
    // so a grant at each level has rows both under and outside it. Of a's seven logs six are
    // expenses, six are unresolved and five are expenses that name a property; l-F is the one
    // issue and l-R1-paid the one resolved log, which keeps these groups apart.
    log(a.userId, "l-R1", "R1", "expense");
    log(a.userId, "l-R1-paid", "R1", "expense", true);
    log(a.userId, "l-F", "F", "issue");
    log(a.userId, "l-B", "B", "expense");
    log(a.userId, "l-S", "S", "expense");
    log(a.userId, "l-R3", "R3", "expense");
    log(a.userId, "l-none", std::nullopt, "expense");
    log(b.userId, "l-U", "U", "expense");
    // One grant per level of the same tree, so the three members see nested parts of it.
    grant(onRoom, "R1");
    grant(onBuilding, "B");
    grant(onSite, "S");
  }

  // A client signed in as `account`, one for each.
  std::shared_ptr<BackendClient> readerOf(const local::LocalBackend::Account& account) {
    // A reference into the map, so the new client is kept and the sign-in happens once per
    // account. Separate clients keep these sessions apart from `client`, which the services under
    // test use.
    auto& reader = readers[account.userId];
    if (!reader) {
      reader = harness.makeClient();
      EXPECT_TRUE(runTask(reader->signInWithPassword(account.email, account.password)).ok());
    }
    return reader;
  }

  // The keys of every row of `table` the stand-in hands `account`.
  Ids backendRead(const local::LocalBackend::Account& account, const std::string& table, const std::string& key,
                  const std::function<bool(const Json&)>& keep = {}) {
    auto rows = runTask(readerOf(account)->rest().select(RestQuery(table)));
    EXPECT_TRUE(rows.ok()) << table;
    Ids out;
    if (rows.ok())
      for (const auto& r : rows.value())
        if (!keep || keep(r)) out.insert(r[key].get<std::string>());
    return out;
  }

  static std::string textOf(const std::string& key) { return key; }
  static std::string textOf(const std::optional<std::string>& key) { return key.value_or("<none>"); }
  template <class T, class Key>
  static Ids keysOf(const std::vector<T>& rows, Key key) {
    // A set drops order and repeats: two reads agree when they hold the same ids.
    Ids out;
    for (const auto& r : rows) out.insert(textOf(key(r)));
    return out;
  }
  template <class T>
  static T value(Result<T> r) {
    // Records a failure and carries on with an empty value, so the remaining reads are still
    // compared.
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.failure().message);
    return r.ok() ? std::move(r).value() : T{};
  }

  // Each read of a screen, a figure or a document against the stand-in's answer, as "read: what differs".
  std::vector<std::string> disagreements(const local::LocalBackend::Account& account, UserRole role,
                                         std::optional<std::string> landlord) {
    // Must be in the session before any local read below, because the visibility rule and the
    // repositories take the user from there.
    UserModel user;
    user.userId = account.userId;
    user.role = role;
    // The landlord a member works for; empty for a landlord.
    user.createdBy = std::move(landlord);
    session->setUser(user);

    const auto isExpense = [](const Json& r) { return r["log_type"] == "expense"; };
    const Ids backendProperties = backendRead(account, "properties", "property_id");
    const Ids backendLogs = backendRead(account, "property_logs", "log_id");
    const Ids backendExpenses = backendRead(account, "property_logs", "log_id", isExpense);
    // The expected side for the period report, which is held to expenses that name a property.
    // Null and an empty string both count as naming none, so l-none is left out.
    const Ids backendPlacedExpenses = backendRead(account, "property_logs", "log_id", [&](const Json& r) {
      return isExpense(r) && r["property_id"].is_string() && !r["property_id"].get<std::string>().empty();
    });
    // Resolved logs and other log types drop out: l-R1-paid is not open work, l-F is.
    const auto openWork = backendRead(account, "property_logs", "log_id", [](const Json& r) {
      return r["resolved_at"].is_null() && (r["log_type"] == "expense" || r["log_type"] == "issue");
    });
    const Ids backendContracts = backendRead(account, "lease_contracts", "contract_id");
    const Ids backendAgreements = backendRead(account, "lease_agreements", "agreement_id");
    const Ids backendPayments = backendRead(account, "lease_payments", "payment_id");
    const Ids backendTenants = backendRead(account, "tenants", "tenant_id");
    Ids leasedContracts;  // open contracts with an agreement the user reads
    {
      // Joins agreements and contracts by hand: the contract counts when both it and one of its
      // agreements are handed to the user. Someone given a-off but not c-off would not have c-off
      // in this set.
      auto rows = runTask(readerOf(account)->rest().select(RestQuery("lease_agreements")));
      if (rows.ok())
        for (const auto& r : rows.value())
          if (backendContracts.count(r["contract_id"].get<std::string>()))
            leasedContracts.insert(r["contract_id"].get<std::string>());
    }

    // Generic, because the reads below answer logs in more than one type.
    const auto logId = [](const auto& l) { return l.logId; };
    const auto ledger = value(runTask(leases->getLedgerData(std::nullopt)));
    const auto tab = value(runTask(leases->getLeases(false)));
    PeriodExportRequest period;
    period.records.properties = value(data->get<Property>());  // every node of the store listed
    period.visible = visible;
    PropertyLogRepositoryImpl logRepository(data, visible, clock);
    PropertyLocalQueries queries(data, visible);
    const auto expenseLogs = value(DashboardCalculator(data, visible, clock).readExpenseLogs());
    std::vector<PropertyLog> dashboardLogs = expenseLogs.resolved;
    dashboardLogs.insert(dashboardLogs.end(), expenseLogs.unresolved.begin(), expenseLogs.unresolved.end());

    const std::vector<std::tuple<const char*, Ids, Ids>> reads = {
        {"catalogue tree", keysOf(value(runTask(properties->getProperties(user, false))), [](const auto& p) { return p.propertyId; }),
         backendProperties},
        {"ledger export's nodes", keysOf(value(visible->rows<Property>()), [](const auto& p) { return p.propertyId; }),
         backendProperties},
        {"ledger contracts", keysOf(ledger.contracts, [](const auto& c) { return c.contractId; }), backendContracts},
        {"ledger agreements", keysOf(ledger.agreements, [](const auto& x) { return x.agreementId; }), backendAgreements},
        {"ledger payments", keysOf(ledger.payments, [](const auto& p) { return p.paymentId; }), backendPayments},
        {"ledger tenants", keysOf(ledger.tenants, [](const auto& t) { return t.tenantId; }), backendTenants},
        {"lease tab", keysOf(tab, [](const auto& r) { return r.contract.contractId; }), leasedContracts},
        {"dashboard expense logs", keysOf(dashboardLogs, logId), backendExpenses},
        {"details page logs", keysOf(value(runTask(logRepository.getLogs(std::nullopt, std::nullopt))), logId),
         backendLogs},
        {"catalogue open work",
         Ids{std::to_string(value(queries.openIssuesAndExpenses()).size())}, Ids{std::to_string(openWork.size())}},
        {"tax expense logs", keysOf(value(localExpenseLogs(*visible)), logId), backendExpenses},
        {"tax payments", keysOf(value(localPayments(*visible)), [](const auto& p) { return p.paymentId; }),
         backendPayments},
        {"period report logs", keysOf(periodExpenseLogs(period), logId), backendPlacedExpenses},
    };
    std::vector<std::string> out;
    for (const auto& [name, local, backend] : reads) {
      // Agreement is silent, so an empty result means that the user's reads all match.
      if (local == backend) continue;
      std::string text = std::string(name) + ": local {";
      for (const auto& id : local) text += id + " ";
      text += "} backend {";
      for (const auto& id : backend) text += id + " ";
      out.push_back(text + "}");
    }
    return out;
  }

  struct Who {
    const char* name;
    // Points at a member of the fixture, so the list is valid as long as the fixture is.
    const local::LocalBackend::Account* account;
    UserRole role;
    std::optional<std::string> landlord;
  };
  std::vector<Who> everyone() const {
    return {{"landlord a", &a, UserRole::landlord, std::nullopt},
            {"landlord b", &b, UserRole::landlord, std::nullopt},
            {"member on a room", &onRoom, UserRole::manager, a.userId},
            {"member on a building", &onBuilding, UserRole::assistant, a.userId},
            {"member on a site", &onSite, UserRole::manager, a.userId}};
  }

  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2026, 1, 15, 10, 0));
  local::LocalBackendHarness harness{clock};
  local::LocalBackend::Account a, b, onRoom, onBuilding, onSite;
  std::shared_ptr<BackendClient> client;
  std::shared_ptr<DataRepository> data;
  // One object shared by the repository's callback, the visibility rule and the services, so a
  // single setUser switches them together.
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<const VisibleProperties> visible;
  std::shared_ptr<LeaseRepositoryImpl> leases;
  std::shared_ptr<PropertyRepositoryImpl> properties;
  std::map<std::string, std::shared_ptr<BackendClient>> readers;
};

TEST_F(WhoseRowsTable, EveryReadAnswersWhatTheBackendHandsTheSameUser) {
  // Counted without the visibility rule, as the repository holds the logs of both landlords.
  const std::size_t stored = value(data->get<PropertyLog>()).size();
  for (const Who& who : everyone()) {
    // The failures are not fatal, so one run lists the differences of each user and not just the
    // first.
    for (const auto& d : disagreements(*who.account, who.role, who.landlord)) ADD_FAILURE() << who.name << ": " << d;
  }
  EXPECT_EQ(value(data->get<PropertyLog>()).size(), stored) << "no row of the store is changed";
}

// The counterpart of the test above: without the rule at least one read must differ. If none did,
// the seeded rows could not tell a working rule from a missing one.
TEST_F(WhoseRowsTable, WithTheRuleOffTheReadsDisagree) {
  WhoseRows::switchOffForTest(true);
  std::size_t differing = 0;
  for (const Who& who : everyone()) differing += disagreements(*who.account, who.role, who.landlord).size();
  // The switch belongs to the class and not to this fixture, so it has to be back on before the
  // next test runs.
  WhoseRows::switchOffForTest(false);
  EXPECT_GT(differing, 0u);
}

}  // namespace
}  // namespace tenvora::test
