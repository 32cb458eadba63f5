/*
 * Reads an owner's whole lease ledger from the backend and fetches single storage objects. The
 * ledger is read from the top down, because the ids found at one level select the rows of the
 * next: contracts, then their agreements, then the payments of those; tenants are read by owner.
 * Each table goes through two steps, the raw JSON rows first and then their mapping to models, and
 * all tables add to one set of unreadable keys. The first failure ends the read and is returned in
 * place of the ledger, so a caller does not receive a partial one.
 */
#include <algorithm>

#include "core/backend/BackendClient.h"
#include "core/backend/rest/KeysetRead.h"
#include "core/data/models/ReadRowsOnWorker.h"
#include "core/data/sync/InListChunks.h"
#include "core/foundation/AppLog.h"
#include "features/lease/data/LeaseRemoteDataSource.h"

namespace tenvora {
namespace {

// Every row of a read, page after page by its key.
QCoro::Task<Result<std::vector<Json>>> readAll(RestClient& rest, RestQuery query, std::string key,
                                               std::chrono::milliseconds timeout) {
  query.timeout(timeout);
  auto rows = co_await readEveryRow(rest, std::move(query), std::move(key), kLeaseFetchPageSize);
  // The REST error is flattened to text here, so the code above deals with Failure alone.
  if (!rows) co_return Failure::server(rows.error().toString());
  co_return std::move(rows).value();
}

// The rows whose `column` is one of `ids`, in chunks that keep each request line short.
QCoro::Task<Result<std::vector<Json>>> readIn(RestClient& rest, std::string table, std::string column,
                                              std::vector<std::string> ids, std::string key,
                                              std::chrono::milliseconds timeout) {
  // Chunks are read one at a time and joined in chunk order. The result is therefore not sorted by
  // key across chunks, and a failed chunk discards the rows gathered so far.
  std::vector<Json> rows;
  for (const auto& chunk : inListChunks(ids)) {
    auto part = co_await readAll(rest, RestQuery(table).in(column, chunk), key, timeout);
    if (!part) co_return part.failure();
    for (auto& row : part.value()) rows.push_back(std::move(row));
  }
  co_return rows;
}

// The rows that read, mapped on a worker; the keys of those that do not join `unreadable`.
template <class Model>
QCoro::Task<Result<std::vector<Model>>> mapped(Result<std::vector<Json>>& rows, const char* table, const char* key,
                                               std::set<std::string>& unreadable) {
  // Takes the read's Result as it is and passes its failure on, so fetchRows checks once per
  // table, after mapping. The rows are held by reference and must outlive the await.
  if (!rows) co_return rows.failure();
  auto read = co_await readRowsOnWorker<Model>(rows.value(), table, key);
  if (!read) co_return read.failure();
  unreadable.insert(read.value().unreadable.begin(), read.value().unreadable.end());
  co_return std::move(read.value().models);
}

// The caller chooses where missing dates sort: INT64_MIN puts them before any real date.
std::int64_t orderKey(const std::optional<DateTime>& d, std::int64_t absent) {
  return d ? d->microsecondsSinceEpoch() : absent;
}

QCoro::Task<Result<LedgerData>> fetchRows(RestClient& rest, std::string ownerId, std::chrono::milliseconds t) {
  LedgerData data;
  auto contractRows = co_await readAll(rest, RestQuery("lease_contracts").eq("user_id", ownerId), "contract_id", t);
  auto contracts = co_await mapped<ContractModel>(contractRows, "lease_contracts", "contract_id", data.unreadableIds);
  if (!contracts) co_return contracts.failure();
  data.contracts = std::move(contracts).value();
  // Open contracts first, then by end, earliest first.
  std::stable_sort(data.contracts.begin(), data.contracts.end(), [](const ContractModel& a, const ContractModel& b) {
    // An open contract has no end date and gets INT64_MIN, so the order is for example open, ended
    // 1 March, ended 1 May. The stable sort leaves equal dates in the order they were read.
    return orderKey(a.contractEndedOn, INT64_MIN) < orderKey(b.contractEndedOn, INT64_MIN);
  });

  std::vector<std::string> contractIds;
  for (const auto& c : data.contracts)
    if (c.contractId) contractIds.push_back(*c.contractId);
  // The children of an unreadable row are read all the same, so that they are not taken for orphans.
  contractIds.insert(contractIds.end(), data.unreadableIds.begin(), data.unreadableIds.end());
  // With no ids there is nothing to select by, so the request is skipped and the list stays empty.
  if (!contractIds.empty()) {
    auto rows = co_await readIn(rest, "lease_agreements", "contract_id", contractIds, "agreement_id", t);
    auto agreements = co_await mapped<AgreementModel>(rows, "lease_agreements", "agreement_id", data.unreadableIds);
    if (!agreements) co_return agreements.failure();
    data.agreements = std::move(agreements).value();
  }

  std::vector<std::string> agreementIds;
  for (const auto& a : data.agreements)
    if (a.agreementId) agreementIds.push_back(*a.agreementId);
  // The set now holds the unreadable keys of both contracts and agreements, and all of them join
  // the list: 3 readable agreements, 1 unreadable contract and 1 unreadable agreement make 5 ids.
  agreementIds.insert(agreementIds.end(), data.unreadableIds.begin(), data.unreadableIds.end());
  if (!agreementIds.empty()) {
    auto rows = co_await readIn(rest, "lease_payments", "agreement_id", agreementIds, "payment_id", t);
    auto payments = co_await mapped<PaymentModel>(rows, "lease_payments", "payment_id", data.unreadableIds);
    if (!payments) co_return payments.failure();
    data.payments = std::move(payments).value();
    // Undated payments first, then earliest first.
    std::stable_sort(data.payments.begin(), data.payments.end(), [](const PaymentModel& a, const PaymentModel& b) {
      return orderKey(a.actualPayedDate, INT64_MIN) < orderKey(b.actualPayedDate, INT64_MIN);
    });
  }

  // Tenants are selected by owner and not through the contracts, so those without a lease are
  // included.
  auto tenantRows = co_await readAll(rest, RestQuery("tenants").eq("user_id", ownerId), "tenant_id", t);
  auto tenants = co_await mapped<TenantModel>(tenantRows, "tenants", "tenant_id", data.unreadableIds);
  if (!tenants) co_return tenants.failure();
  data.tenants = std::move(tenants).value();
  co_return data;
}

}  // namespace

QCoro::Task<Result<LedgerData>> LeaseRemoteDataSourceImpl::fetchLeaseData(std::string ownerId) {
  auto data = co_await fetchRows(backend_->rest(), ownerId, timeout_);
  // The one place where a failed ledger read is logged; the helpers above just pass the failure
  // up.
  if (!data) appLog("Error fetching ledger data: " + data.failure().message, LogLevel::error);
  co_return data;
}

QCoro::Task<Result<std::string>> LeaseRemoteDataSourceImpl::downloadFile(std::string bucket, std::string objectPath) {
  auto bytes = co_await backend_->storage().download(std::move(bucket), std::move(objectPath), timeout_);
  if (!bytes) co_return Failure::server(bytes.error().toString());
  co_return std::move(bytes).value();
}

// The repository's downloadFile compares file references with this endpoint to recognise objects
// of our own storage.
std::string LeaseRemoteDataSourceImpl::storageEndpoint() const { return backend_->config().storageUrl(); }

}  // namespace tenvora
