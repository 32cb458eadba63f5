/*
 * Checks the catalogue of model adapters: their order and table names, the lookups by table, by
 * type and by stored record, the column maps and the unique keys. One list of expected names
 * drives the first test's loop, so a new model has to be added there in the right place.
 */
#include <gtest/gtest.h>

#include "core/data/models/ModelDictionary.h"

using namespace tenvora;

TEST(ModelDictionary, HoldsNineAdaptersInOrderWithTheirTables) {
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Agreement", "lease_agreements"},   {"Contract", "lease_contracts"},
      {"Payment", "lease_payments"},       {"Property", "properties"},
      {"PropertyLog", "property_logs"},    {"SummaryCount", "summary_counts"},
      {"SummaryCountTotal", "summary_count_totals"}, {"Tenant", "tenants"},
      {"UserPropertyAccess", "user_property_access"}};
  const auto& d = localModelDictionary();
  ASSERT_EQ(d.size(), expected.size());
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d.at(i).localTable(), expected[i].first);
    EXPECT_EQ(d.at(i).remoteTable(), expected[i].second);
    // Lookups must return the very adapter held at that index, hence the pointer comparison.
    EXPECT_EQ(d.byRemoteTable(expected[i].second), &d.at(i));
    EXPECT_EQ(d.byLocalTable(expected[i].first), &d.at(i));
    // Of these models UserPropertyAccess alone names a conflict column, its id.
    EXPECT_EQ(d.at(i).conflictColumn().has_value(), expected[i].first == "UserPropertyAccess");
    const auto& local = d.at(i).localColumns();
    ASSERT_FALSE(local.empty());
    // The key column comes first and exists only locally, which makes the local list one longer
    // than the remote one.
    EXPECT_EQ(local.front().field, "primaryKey");
    EXPECT_EQ(local.front().column, "_local_id");
    EXPECT_EQ(local.size(), d.at(i).remoteColumns().size() + 1);
  }
  EXPECT_EQ(d.byRemoteTable("users"), nullptr);
  // The local and remote dictionaries hold separate adapter objects, so the addresses differ.
  EXPECT_NE(&localModelDictionary().at(0), &remoteModelDictionary().at(0));
  EXPECT_EQ(*d.adapter<UserPropertyAccess>().conflictColumn(), "id");
}

TEST(ModelDictionary, ColumnMapsNameBothSidesOfEveryField) {
  const auto& contracts = localModelDictionary().adapter<Contract>();
  EXPECT_EQ(contracts.remoteColumnOf("isDurationPreferred"), "duration_preferred");
  EXPECT_EQ(contracts.localColumnOf("isDurationPreferred")->column, "is_duration_preferred");
  EXPECT_EQ(contracts.localColumnOf("isDurationPreferred")->type, ColumnType::boolean);
  EXPECT_EQ(contracts.localColumnOf("contractEndedOn")->type, ColumnType::dateTime);
  EXPECT_FALSE(contracts.localColumnOf("nope"));

  const auto& properties = localModelDictionary().adapter<Property>();
  for (const auto& c : properties.localColumns())
    EXPECT_EQ(c.isList, c.field == "owners" || c.field == "propertyPictureUrls") << c.field;
  // The same field name can have a different column type per model: varchar in Property, text in
  // SummaryCount.
  EXPECT_EQ(properties.localColumnOf("propertyType")->type, ColumnType::varchar);
  EXPECT_EQ(localModelDictionary().adapter<SummaryCount>().localColumnOf("propertyType")->type, ColumnType::text);

  EXPECT_EQ(localModelDictionary().adapter<SummaryCountTotal>().uniqueFields(),
            (std::vector<std::string>{"userId", "totalCountType"}));
}

TEST(ModelDictionary, UniqueKeyCarriesBothSidesOfTheValue) {
  Contract c;
  c.contractId = "c1";
  auto key = localModelDictionary().adapter<Contract>().uniqueKey(c);
  ASSERT_EQ(key.size(), 1u);
  EXPECT_EQ(key[0].field, "contractId");
  EXPECT_EQ(key[0].localColumn, "contract_id");
  EXPECT_EQ(key[0].remoteColumn, "contract_id");
  EXPECT_EQ(key[0].localValue, sqlite::Value(std::string("c1")));
  EXPECT_EQ(key[0].remoteValue, "c1");

  // adapterOf goes by the type held in the record. Passing that record to another model's adapter
  // throws std::invalid_argument instead of returning a failure.
  StoredRecord any = c;
  EXPECT_EQ(localModelDictionary().adapterOf(any).modelName(), "Contract");
  EXPECT_THROW(localModelDictionary().adapter<Tenant>().toRemoteAny(any), std::invalid_argument);
}
