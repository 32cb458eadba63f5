#include <QCoreApplication>
#include <QElapsedTimer>

#include <random>

#include "tests/core/data_syncrun/SyncRunFixture.h"

namespace tenvora::test {
namespace {

// A small account over the seven tables, with edits and deletes queued on top of the creates.
class FaultInjectionTest : public SyncRunFixture {
 public:
  void buildAccount() {
    std::vector<std::string> tops, units, tenants;
    for (int i = 0; i < 4; ++i) {
      tops.push_back(newUuid());
      save(property(tops.back()));
    }
    for (int i = 0; i < 12; ++i) {
      units.push_back(newUuid());
      save(property(units.back(), tops[i % tops.size()]));
    }
    for (int i = 0; i < 8; ++i) save(log(newUuid(), units[i]));
    for (int i = 0; i < 12; ++i) {
      tenants.push_back(newUuid());
      save(tenant(tenants.back()));
    }
    for (int i = 0; i < 4; ++i) save(grant(staff.userId, units[i]));
    std::vector<Payment> payments;
    for (int i = 0; i < 6; ++i) {
      const std::string c = newUuid(), a = newUuid();
      save(contract(c, tenants[i], units[i]));
      save(agreement(a, c, units[i]));
      for (int k = 0; k < 3; ++k) {
        payments.push_back(payment(newUuid(), a, units[i]));
        save(payments.back());
      }
    }
    // Edits and deletes made before the backup ran.
    for (int i = 6; i < 10; ++i) save(tenant(tenants[i], "Edited " + std::to_string(i)));
    remove(tenant(tenants[11]));
    remove(payments[0]);
    remove(payments[1]);
  }

  template <class T>
  std::vector<T> all() {
    auto records = repo->get<T>();
    EXPECT_TRUE(records.ok());
    return records.ok() ? records.value() : std::vector<T>{};
  }
  // The local records of each table, by id, with a field to compare.
  std::map<std::string, std::map<std::string, std::string>> localState() {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const auto& p : all<Property>()) out["properties"][*p.propertyId] = p.propertyName;
    for (const auto& l : all<PropertyLog>()) out["property_logs"][*l.logId] = l.title.value_or("");
    for (const auto& t : all<Tenant>()) out["tenants"][*t.tenantId] = t.tenantFirstName;
    for (const auto& g : all<UserPropertyAccess>()) out["user_property_access"][g.id] = g.propertyId;
    for (const auto& c : all<Contract>()) out["lease_contracts"][*c.contractId] = c.tenantId.value_or("");
    for (const auto& a : all<Agreement>()) out["lease_agreements"][*a.agreementId] = a.contractId.value_or("");
    for (const auto& p : all<Payment>()) out["lease_payments"][*p.paymentId] = p.agreementId.value_or("");
    return out;
  }
  std::string fieldOf(const std::string& table, const Json& row) {
    static const std::map<std::string, std::string> fields{
        {"properties", "property_name"},       {"property_logs", "title"},        {"tenants", "tenant_first_name"},
        {"user_property_access", "property_id"}, {"lease_contracts", "tenant_id"}, {"lease_agreements", "contract_id"},
        {"lease_payments", "agreement_id"}};
    const Json& v = row[fields.at(table)];
    return v.is_string() ? v.get<std::string>() : "";
  }
  // Every local record on the backend once, as it is locally, and nothing else.
  void expectBackendMatches(const std::map<std::string, std::map<std::string, std::string>>& local) {
    for (const auto& t : backendTables()) {
      const std::string table(t.table);
      const Json rows = harness->backend().adminRows(table);
      std::map<std::string, std::string> remoteRecords;
      for (const auto& row : rows) remoteRecords[row[std::string(t.keyColumn)].get<std::string>()] = fieldOf(table, row);
      EXPECT_EQ(rows.size(), remoteRecords.size()) << table;
      const auto it = local.find(table);
      const std::map<std::string, std::string> expected = it == local.end() ? std::map<std::string, std::string>{} : it->second;
      EXPECT_EQ(remoteRecords, expected) << table;
    }
  }

  int injected = 0;
  // A stand-in fault for the next request of the call, or a spoiled answer, for a seeded share of calls.
  std::function<CallFault(const ScriptedRemote::Call&)> randomFaults(unsigned seed, double share) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [this, engine, share](const ScriptedRemote::Call& call) {
      std::uniform_real_distribution<double> hit(0, 1);
      if (hit(*engine) >= share) return CallFault::none;
      ++injected;
      const int kind = std::uniform_int_distribution<int>(0, 4)(*engine);
      if (kind == 4) return CallFault::lostAnswer;
      local::FaultRule rule;
      rule.pathPrefix = call.op == "upload" || call.op == "removeObjects" ? "/storage/v1" : "/rest/v1/" + call.table;
      rule.remaining = 1;
      if (kind == 0 || kind == 1) {
        rule.action = local::FaultRule::Action::respond;
        rule.status = kind == 0 ? 500 : 503;
        rule.body = R"({"code":"","message":"injected","details":null,"hint":null})";
      } else if (kind == 2) {
        rule.action = local::FaultRule::Action::drop;
      } else {
        rule.latency = std::chrono::milliseconds(5);
      }
      harness->backend().addFault(rule);
      return CallFault::none;
    };
  }
};

TEST_F(FaultInjectionTest, RepeatedRunsUnderRandomFaultsSendEveryWriteOnceAndLoseNothing) {
  for (unsigned seed : {1u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SetUp();
    injected = 0;
    buildAccount();
    const auto local = localState();
    remote->script = randomFaults(seed, 0.4);
    SyncResult result;
    int runs = 0;
    for (; runs < 40 && !(result.success && result.message == "Batch sync finished."); ++runs) {
      result = sync();
      // Whatever happened, the result is never a plain success with work left behind.
      if (result.success) {
        EXPECT_EQ(queued(), 0u);
      }
      harness->backend().clearFaults();
    }
    ASSERT_EQ(result.message, "Batch sync finished.") << "after " << runs << " runs";
    EXPECT_GE(injected, 3);
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(localState(), local);
    expectBackendMatches(local);
    TearDown();
  }
}

TEST_F(FaultInjectionTest, ARunAbandonedMidWayIsFinishedByTheNextRunOnAFreshRepository) {
  buildAccount();
  const auto local = localState();
  int writes = 0;
  bool stopped = false;
  remote->script = [&](const ScriptedRemote::Call& call) {
    if (call.op != "upsert" && call.op != "delete") return CallFault::none;
    if (++writes < 4) return CallFault::none;
    stopped = true;
    return CallFault::hang;  // the backend has applied it; the process ends before the answer arrives
  };
  // The abandoned run and its repository are left as a killed process leaves them: never resumed, never freed
  // (and reachable to the end, so the leak check does not count them).
  static auto* abandoned = new std::vector<std::shared_ptr<void>>;
  auto& kept = *abandoned;
  kept.push_back(std::make_shared<QCoro::Task<SyncResult>>(run->sync({})));
  ASSERT_TRUE(waitUntil([&] { return stopped; }, 20000));
  EXPECT_TRUE(repo->syncLock().held());
  kept.push_back(repo);
  kept.push_back(run);
  kept.push_back(remote);

  openRepository();
  makeRun();
  EXPECT_GT(queued(), 0u);
  const auto result = sync();
  EXPECT_EQ(result.message, "Batch sync finished.");
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(localState(), local);
  expectBackendMatches(local);
}

}  // namespace
}  // namespace tenvora::test
