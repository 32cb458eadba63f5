/*
 * Pins down how a queued request is understood from its URL. The table comes from the path and the
 * record id from the filter on that table's key column; together they give the entity reference.
 * Model names are mapped to their tables as well, and that mapping decides how jobs are grouped
 * for a sync run. The tests use literal inputs and results, with no repository, network or
 * database involved.
 */
#include <gtest/gtest.h>

#include "core/data/queue/BackendTables.h"
#include "core/data/queue/DeferSync.h"
#include "core/data/queue/PendingJob.h"
#include "core/data/queue/QueueUrls.h"
#include "core/data/repository/RemoteTables.h"

using namespace tenvora;

namespace {
const std::string kRest = "http://127.0.0.1:54321/rest/v1/";
}

// The path has to start with /rest/v1/ directly after the host and go on with a table name.
// Another API version, the storage API or a /base prefix therefore gives no table. The query is
// cut off, so tenants?tenant_id=eq.t1 gives tenants.
TEST(QueueUrls, TableFromRestUrl) {
  struct Case {
    std::string url;
    std::optional<std::string> table;
  } cases[] = {
      {kRest + "tenants?tenant_id=eq.t1", "tenants"},
      {kRest + "lease_payments", "lease_payments"},
      {"http://h/rest/v1", std::nullopt},
      {"http://h/rest/v2/tenants", std::nullopt},
      {"http://h/storage/v1/object/tenants", std::nullopt},
      {"http://h/base/rest/v1/tenants", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tableFromRestUrl(c.url), c.table) << c.url;
}

// The eq. prefix is optional, and with eq.eq.x only the x after the last one counts. An absent
// parameter gives nullopt, while an empty filter gives an empty string, so callers can tell the
// two apart. Percent escapes are decoded after the query is split: a%26b becomes a&b instead of
// ending at the ampersand.
TEST(QueueUrls, EqFilterValueTakesTextAfterLastEq) {
  struct Case {
    std::string url, parameter;
    std::optional<std::string> value;
  } cases[] = {
      {kRest + "tenants?tenant_id=eq.t1", "tenant_id", "t1"},
      {kRest + "tenants?tenant_id=t1", "tenant_id", "t1"},
      {kRest + "tenants?tenant_id=eq.eq.x", "tenant_id", "x"},
      {kRest + "tenants?other=eq.1", "tenant_id", std::nullopt},
      {kRest + "tenants?tenant_id=eq.a%26b", "tenant_id", "a&b"},
      {kRest + "tenants?tenant_id=eq.", "tenant_id", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(eqFilterValue(c.url, c.parameter), c.value) << c.url;
}

// The id is read only from the table's own key column. For tenants that is tenant_id, so a filter
// on id leaves the id unknown although the model is still recognised. For summary_counts neither
// part can be told, even though the URL has an id filter.
TEST(QueueUrls, EntityRefFromRequestUsesEachTablesKeyColumn) {
  struct Case {
    std::string url;
    EntityRef ref;
  } cases[] = {
      {kRest + "properties?property_id=eq.p1", {"p1", "Property"}},
      {kRest + "property_logs?log_id=eq.l1", {"l1", "PropertyLog"}},
      {kRest + "tenants?tenant_id=eq.t1", {"t1", "Tenant"}},
      {kRest + "user_property_access?id=eq.u_p", {"u_p", "UserPropertyAccess"}},
      {kRest + "lease_contracts?contract_id=eq.c1", {"c1", "Contract"}},
      {kRest + "lease_agreements?agreement_id=eq.a1", {"a1", "Agreement"}},
      {kRest + "lease_payments?payment_id=eq.x1", {"x1", "Payment"}},
      {kRest + "tenants?id=eq.t1", {"unknown", "Tenant"}},
      {kRest + "summary_counts?id=eq.s", {"unknown", "Unknown"}},
  };
  for (const auto& c : cases) EXPECT_EQ(entityRefFromRequest(c.url), c.ref) << c.url;
}

TEST(QueueUrls, PrimaryKeyColumnsAndRemoteTables) {
  EXPECT_EQ(primaryKeyColumnFor("lease_agreements"), "agreement_id");
  EXPECT_EQ(primaryKeyColumnFor("user_property_access"), "id");
  // The answer for ads is plain id, although no model in the list below maps to that table.
  EXPECT_EQ(primaryKeyColumnFor("ads"), "id");
  struct Case {
    std::string model;
    std::optional<std::string> table;
  } cases[] = {{"Property", "properties"},         {"PropertyLog", "property_logs"},
               {"Tenant", "tenants"},              {"UserPropertyAccess", "user_property_access"},
               {"Contract", "lease_contracts"},    {"Agreement", "lease_agreements"},
               {"Payment", "lease_payments"},      {"SummaryCount", std::nullopt},
               {"SummaryCountTotal", std::nullopt}};
  // The two summary models have no backend table, and nullopt is how a caller learns that they
  // cannot be sent.
  for (const auto& c : cases) EXPECT_EQ(remoteTableFor(c.model), c.table) << c.model;
  EXPECT_TRUE(isRemoteFileRef("https://x.supabase.co/storage/v1/object/public/tenant-files/a.jpg"));
  EXPECT_FALSE(isRemoteFileRef("C:\\Users\\me\\Documents\\Tenvora\\Pictures\\a.jpg"));
}

TEST(QueueUrls, RemoteFileRefsOfRow) {
  // A single-URL column counts only when it holds a web address, so the Windows path is left out
  // and the id document remains.
  EXPECT_EQ(remoteFileRefsOfRow("tenants", Json{{"tenant_picture_url", "C:\\pics\\a.jpg"},
                                                {"tenant_id_url", "https://h/storage/v1/id.pdf"}}),
            std::vector<std::string>{"https://h/storage/v1/id.pdf"});
  // An array column is passed through whole: /local/b stays in the result, unlike the local path
  // in the single column above.
  EXPECT_EQ(remoteFileRefsOfRow("properties", Json{{"property_picture_urls", {"https://h/a", "/local/b"}}}),
            (std::vector<std::string>{"https://h/a", "/local/b"}));
  EXPECT_TRUE(remoteFileRefsOfRow("properties", Json::object()).empty());
  EXPECT_EQ(remoteFileRefsOfRow("lease_contracts", Json{{"government_contract_url", "http://h/c.pdf"}}),
            std::vector<std::string>{"http://h/c.pdf"});
  // Only known file columns are looked at; a URL in another column of another table is not picked
  // up.
  EXPECT_TRUE(remoteFileRefsOfRow("lease_payments", Json{{"x", "http://h"}}).empty());
}

TEST(QueueUrls, GroupJobsByTableAndOperation) {
  auto job = [](std::int64_t id, std::string model, std::string method) {
    PendingJob j;
    j.rowId = id;
    j.modelType = std::move(model);
    j.method = std::move(method);
    return j;
  };
  // POST and PATCH both count as UPSERT, so jobs 1 and 3 share a group. Job 4 has a model without
  // a table and is left out. Five jobs thus give three groups, in the order in which each group's
  // first job appears.
  const auto groups = groupJobsByTableAndOperation({job(1, "Tenant", "POST"), job(2, "Payment", "DELETE"),
                                                    job(3, "Tenant", "PATCH"), job(4, "Unknown", "POST"),
                                                    job(5, "Tenant", "DELETE")});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, "tenants-UPSERT");
  EXPECT_EQ(groups[1].first, "lease_payments-DELETE");
  EXPECT_EQ(groups[2].first, "tenants-DELETE");
  ASSERT_EQ(groups[0].second.size(), 2u);
  EXPECT_EQ(groups[0].second[1].rowId, 3);
  // A group without jobs is reported as a null pointer, which callers have to check before use.
  EXPECT_EQ(findGroup(groups, "properties-UPSERT"), nullptr);

  PendingJob withKey;
  // Only the URL is set here, so the key value must come from the request and not from the job's
  // entity id.
  withKey.request.url = kRest + "properties?property_id=eq.p9";
  EXPECT_EQ(jobKeyValue(withKey, "property_id"), "p9");
}

TEST(QueueUrls, DeferSyncTextForm) {
  DeferSync d{"Agreement a1 not ready", "Agreement/a1"};
  EXPECT_EQ(d.text(), "DeferSyncException: Agreement a1 not ready (missing: Agreement/a1)");
}
