// The open-lease list, the refresh from the backend and the purge of what the backend no longer has.
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/data/queue/QueueRow.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {
using namespace lease_detail;

namespace {

const std::string kContracts = "lease_contracts", kAgreements = "lease_agreements", kPayments = "lease_payments",
                  kTenants = "tenants";

// The backend table of a record kind as the purge's log lines name it.
const std::string& tableOfKind(std::string_view kind) {
  if (kind == "payment") return kPayments;
  if (kind == "agreement") return kAgreements;
  if (kind == "contract") return kContracts;
  return kTenants;
}

bool isHexIdChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; }

std::int64_t when(const std::optional<DateTime>& d) { return d ? d->microsecondsSinceEpoch() : INT64_MIN; }

template <class Model, class Id>
std::unordered_set<std::string> idsOf(const std::vector<Model>& list, Id id) {
  std::unordered_set<std::string> out;
  out.reserve(list.size());
  for (const auto& m : list)
    if (const auto& v = id(m)) out.insert(*v);
  return out;
}

// Each agreement's latest payment by paid date (an undated one last; of equal dates the first the store gives).
template <class Ids>
std::unordered_map<std::string, Payment> latestOf(std::vector<Payment> payments, const Ids& agreementIds) {
  std::stable_sort(payments.begin(), payments.end(),
                   [](const Payment& a, const Payment& b) { return when(a.actualPayedDate) > when(b.actualPayedDate); });
  std::unordered_map<std::string, Payment> latest;
  for (auto& p : payments)
    if (p.agreementId && agreementIds.count(*p.agreementId)) latest.emplace(*p.agreementId, std::move(p));
  return latest;
}

}  // namespace

std::vector<std::string> extractIdsFromJson(const std::string& body) {
  static const char* kKeys[] = {"\"contract_id\"", "\"agreement_id\"", "\"payment_id\"", "\"tenant_id\""};
  std::vector<std::string> ids;
  for (const char* key : kKeys) {
    const std::string k = key;
    for (std::size_t at = body.find(k); at != std::string::npos; at = body.find(k, at + 1)) {
      std::size_t i = at + k.size();
      while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
      if (i >= body.size() || body[i] != ':') continue;
      ++i;
      while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
      if (i + 38 > body.size() || body[i] != '"' || body[i + 37] != '"') continue;
      const std::string value = body.substr(i + 1, 36);
      if (std::all_of(value.begin(), value.end(), isHexIdChar)) ids.push_back(value);
    }
  }
  return ids;
}

std::optional<std::set<std::string>> LeaseRepositoryImpl::pendingOperationIds() {
  static const char* kMarkers[] = {"contract_id=eq.", "agreement_id=eq.", "payment_id=eq.", "tenant_id=eq."};
  std::vector<QueueRow> rows;
  try {
    rows = data_->queue().queueRows();
  } catch (const std::exception& e) {
    appLog(std::string("⚠️ Error getting pending operation IDs: ") + e.what(), LogLevel::warning);
    return std::nullopt;
  }
  std::set<std::string> ids;
  for (const auto& row : rows) {
    const std::string& url = row.url;
    for (const char* marker : kMarkers) {
      const std::string m = marker;
      const auto at = url.find(m);
      if (at == std::string::npos) continue;
      const auto start = at + m.size();
      const auto end = url.find('&', start);
      ids.insert(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    if (row.body && !row.body->empty())
      for (auto& id : extractIdsFromJson(*row.body)) ids.insert(std::move(id));
  }
  return ids;
}

QCoro::Task<Result<std::vector<LeaseRecord>>> LeaseRepositoryImpl::getLeases(bool sync) {
  co_return co_await guarded(doGetLeases(sync));
}

QCoro::Task<Result<std::vector<LeaseRecord>>> LeaseRepositoryImpl::withLatestPayments(std::vector<LeaseRecord> held,
                                                                                     std::set<std::string> agreementIds) {
  co_return co_await guarded(doWithLatestPayments(std::move(held), std::move(agreementIds)));
}

QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::doWithLatestPayments(std::vector<LeaseRecord> held,
                                                                               std::set<std::string> agreementIds) {
  const Actor actor = requireUser();
  if (agreementIds.empty()) co_return held;
  RecordQuery query;
  query.where = {Condition::in("agreementId", std::vector<sqlite::Value>(agreementIds.begin(), agreementIds.end()))};
  const auto latest = latestOf(unwrap(whoseRows(actor).rows<Payment>(std::move(query))), agreementIds);
  for (auto& record : held) {
    const auto& id = record.agreement.agreementId;
    if (!id || !agreementIds.count(*id)) continue;
    const auto p = latest.find(*id);
    record.payment = p != latest.end() ? PaymentModel::fromStoredRecord(p->second) : emptyPayment();
  }
  co_return held;
}

QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::doGetLeases(bool sync) {
  const Actor actor = requireUser();
  if (sync) co_return co_await robustFetch(actor.ownerId);
  co_return fetchLocalLeases();
}

std::vector<LeaseRecord> LeaseRepositoryImpl::fetchLocalLeases() {
  const Actor actor = requireUser();
  const DateTime stamp = now();
  const WhoseRows rule = whoseRows(actor);
  auto stored = unwrap(rule.rows<Contract>());
  std::vector<Contract> contracts;
  for (auto& c : stored)
    if (!c.contractEndedOn) contracts.push_back(std::move(c));
  std::stable_sort(contracts.begin(), contracts.end(),
                   [](const Contract& a, const Contract& b) { return when(a.contractStartDate) > when(b.contractStartDate); });
  if (contracts.empty()) return {};

  std::unordered_set<std::string> contractIds, tenantIds;
  for (const auto& c : contracts) {
    if (c.contractId) contractIds.insert(*c.contractId);
    if (isSet(c.tenantId)) tenantIds.insert(*c.tenantId);
  }
  std::unordered_map<std::string, Agreement> agreementByContract;
  if (!contractIds.empty())
    for (auto& a : unwrap(rule.rows<Agreement>()))
      if (a.contractId && contractIds.count(*a.contractId)) agreementByContract[*a.contractId] = std::move(a);
  std::unordered_set<std::string> agreementIds;
  for (const auto& [_, a] : agreementByContract)
    if (a.agreementId) agreementIds.insert(*a.agreementId);
  std::unordered_map<std::string, Payment> latestByAgreement;
  if (!agreementIds.empty()) latestByAgreement = latestOf(unwrap(rule.rows<Payment>()), agreementIds);
  std::unordered_map<std::string, Tenant> tenantById;
  if (!tenantIds.empty())
    for (auto& t : unwrap(rule.rows<Tenant>()))
      if (t.tenantId && tenantIds.count(*t.tenantId)) tenantById[*t.tenantId] = std::move(t);

  std::vector<LeaseRecord> records;
  for (const auto& c : contracts) {
    if (!c.contractId) continue;
    auto a = agreementByContract.find(*c.contractId);
    if (a == agreementByContract.end()) continue;
    LeaseRecord record{AgreementModel::fromStoredRecord(a->second), ContractModel::fromStoredRecord(c, stamp),
                       emptyPayment(), std::nullopt};
    if (a->second.agreementId)
      if (auto p = latestByAgreement.find(*a->second.agreementId); p != latestByAgreement.end())
        record.payment = PaymentModel::fromStoredRecord(p->second);
    if (c.tenantId)
      if (auto t = tenantById.find(*c.tenantId); t != tenantById.end()) record.tenant = TenantModel::fromStoredRecord(t->second);
    records.push_back(std::move(record));
  }
  return records;
}

void LeaseRepositoryImpl::cancelStaleDeletes(const LedgerData& remote) {
  auto cancel = [&](const char* modelType, const char* key, const auto& rows, auto id) {
    std::vector<std::string> ids;
    for (const auto& r : rows)
      if (const auto& v = id(r)) ids.push_back(*v);
    data_->cancelDeletesOfRevived(modelType, key, ids);
  };
  cancel("Contract", "contract_id", remote.contracts, [](const ContractModel& c) { return c.contractId; });
  cancel("Agreement", "agreement_id", remote.agreements, [](const AgreementModel& a) { return a.agreementId; });
  cancel("Payment", "payment_id", remote.payments, [](const PaymentModel& p) { return p.paymentId; });
  cancel("Tenant", "tenant_id", remote.tenants, [](const TenantModel& t) { return t.tenantId; });
}

QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::robustFetch(std::string ownerId) {
  appLog("🔄 Starting robust fetch with cascade detection...", LogLevel::info);
  // Opened before the read: a record pending at any moment from here to the write keeps its local state.
  RefreshWindow window(*data_);
  LedgerData remote = unwrap(co_await remote_->fetchLeaseData(ownerId));
  const Actor actor = requireUser();
  if (!actor.user.isLandlord()) {
    auto visibleTask = properties_->localAccessiblePropertyIds(actor.user.userId);
    const auto visible = unwrap(co_await std::move(visibleTask));
    if (visible.empty()) {
      const auto pending = pendingOperationIds();
      if (!pending || !window.settle()) {
        appLog("⚠️ Pending requests unknown: local lease data kept", LogLevel::warning);
      } else {
        purgeAllLocalLeaseData(ownerId, *pending, window);
      }
      co_return std::vector<LeaseRecord>{};
    }
    std::erase_if(remote.contracts, [&](const ContractModel& c) { return !c.propertyId || !visible.count(*c.propertyId); });
    const auto keptContracts = idsOf(remote.contracts, [](const ContractModel& c) { return c.contractId; });
    std::erase_if(remote.agreements,
                  [&](const AgreementModel& a) { return !a.contractId || !keptContracts.count(*a.contractId); });
    const auto keptAgreements = idsOf(remote.agreements, [](const AgreementModel& a) { return a.agreementId; });
    std::erase_if(remote.payments,
                  [&](const PaymentModel& p) { return !p.agreementId || !keptAgreements.count(*p.agreementId); });
    const auto keptTenants = idsOf(remote.contracts, [](const ContractModel& c) { return c.tenantId; });
    std::erase_if(remote.tenants, [&](const TenantModel& t) { return !t.tenantId || !keptTenants.count(*t.tenantId); });
  }

  cancelStaleDeletes(remote);
  // A touched record keeps its local state: neither downloaded nor collected. The check before a collection
  // comes after the record's downloads, so an edit made while they ran keeps the files it names.
  for (auto& t : remote.tenants) {
    if (window.touched(kTenants, t.tenantId)) continue;
    t.tenantPictureUrl = co_await downloadFile(t.tenantPictureUrl, *t.tenantId, FileField::tenantPicture);
    t.tenantIdUrl = co_await downloadFile(t.tenantIdUrl, *t.tenantId, FileField::tenantIdDocument);
    if (window.touched(kTenants, t.tenantId)) continue;
    std::vector<QString> kept;
    for (const auto& ref : {t.tenantPictureUrl, t.tenantIdUrl})
      if (ref && !ref->starts_with("http")) kept.push_back(QString::fromStdString(*ref));
    collectStaleFiles(kept, *t.tenantId, FileField::tenantPicture);
  }
  for (auto& c : remote.contracts) {
    if (window.touched(kContracts, c.contractId)) continue;
    c.governmentContractUrl =
        co_await downloadFile(c.governmentContractUrl, *c.contractId, FileField::contractDocument);
    if (window.touched(kContracts, c.contractId)) continue;
    std::vector<QString> kept;
    if (c.governmentContractUrl && !c.governmentContractUrl->starts_with("http"))
      kept.push_back(QString::fromStdString(*c.governmentContractUrl));
    collectStaleFiles(kept, *c.contractId, FileField::contractDocument);
  }

  // From here to the commit nothing suspends: a write made meanwhile cannot slip between scan, writes and purge.
  const auto pending = pendingOperationIds();
  if (!pending || !window.settle()) {
    if (!pending)
      appLog("⚠️ Pending requests unknown: fetched rows not written and nothing purged", LogLevel::warning);
    co_return fetchLocalLeases();
  }
  std::vector<LocalFileOf> filesToDelete;
  int removed = 0;
  {
    auto tx = data_->database().transaction();
    for (const auto& c : remote.contracts)
      if (!window.touched(kContracts, c.contractId)) unwrap(data_->upsertLocalOnly(c.toStoredAsIs()));
    for (const auto& t : remote.tenants)
      if (!window.touched(kTenants, t.tenantId)) unwrap(data_->upsertLocalOnly(t.toStoredAsIs()));
    for (const auto& a : remote.agreements)
      if (!window.touched(kAgreements, a.agreementId)) unwrap(data_->upsertLocalOnly(a.toStoredAsIs()));
    for (const auto& p : remote.payments)
      if (!window.touched(kPayments, p.paymentId)) unwrap(data_->upsertLocalOnly(p.toStoredAsIs()));
    filesToDelete = cascadingPurge(remote, ownerId, *pending, window, removed);
    tx.commit();
  }
  for (const auto& f : filesToDelete) deleteLocalFiles(f.field, f.recordId, {f.path});
  appLog("✅ Cascading purge complete: " + std::to_string(removed) + " entities removed", LogLevel::info);
  appLog("✅ Robust fetch complete. Contracts: " + std::to_string(remote.contracts.size()), LogLevel::info);
  co_return fetchLocalLeases();
}

std::vector<LocalFileOf> LeaseRepositoryImpl::cascadingPurge(const LedgerData& remote, const std::string& ownerId,
                                                             const std::set<std::string>& pending,
                                                             const RefreshWindow& window, int& removed) {
  appLog("🗑️ Starting cascading purge analysis...", LogLevel::info);
  const auto byOwner = Condition::eq("userId", ownerId);
  const auto contracts = unwrap(data_->get<Contract>({byOwner}));
  const auto agreements = unwrap(data_->get<Agreement>({byOwner}));
  const auto payments = unwrap(data_->get<Payment>({byOwner}));
  const auto tenants = unwrap(data_->get<Tenant>({byOwner}));

  // A row the backend has but that did not read counts as present: its local copy stays.
  auto withUnreadable = [&](std::unordered_set<std::string> ids) {
    ids.insert(remote.unreadableIds.begin(), remote.unreadableIds.end());
    return ids;
  };
  const auto rC = withUnreadable(idsOf(remote.contracts, [](const ContractModel& c) { return c.contractId; }));
  const auto rA = withUnreadable(idsOf(remote.agreements, [](const AgreementModel& a) { return a.agreementId; }));
  const auto rP = withUnreadable(idsOf(remote.payments, [](const PaymentModel& p) { return p.paymentId; }));
  const auto rT = withUnreadable(idsOf(remote.tenants, [](const TenantModel& t) { return t.tenantId; }));

  std::unordered_set<std::string> goneContracts, goneAgreements;
  for (const auto& c : contracts)
    if (c.contractId && !rC.count(*c.contractId)) goneContracts.insert(*c.contractId);
  std::unordered_map<std::string, std::string> contractOfAgreement;
  std::unordered_set<std::string> purgedAgreements;  // gone or orphaned
  for (const auto& a : agreements) {
    if (!a.agreementId) continue;
    if (a.contractId) contractOfAgreement[*a.agreementId] = *a.contractId;
    if (!rA.count(*a.agreementId)) {
      goneAgreements.insert(*a.agreementId);
      purgedAgreements.insert(*a.agreementId);
    }
    if (a.contractId && !rC.count(*a.contractId)) {
      appLog("🔍 Detected orphaned agreement " + *a.agreementId + " (parent contract " + *a.contractId + " deleted)",
             LogLevel::info);
      purgedAgreements.insert(*a.agreementId);
    }
  }
  std::unordered_set<std::string> purgedPayments;
  for (const auto& p : payments) {
    if (!p.paymentId) continue;
    if (!rP.count(*p.paymentId)) purgedPayments.insert(*p.paymentId);
    if (!p.agreementId) continue;
    const std::string& aid = *p.agreementId;
    auto parent = contractOfAgreement.find(aid);
    if (purgedAgreements.count(aid)) {
      appLog("🔍 Detected orphaned payment " + *p.paymentId + " (parent agreement " + aid + " deleted)", LogLevel::info);
      purgedPayments.insert(*p.paymentId);
    } else if (parent != contractOfAgreement.end() && goneContracts.count(parent->second)) {
      appLog("🔍 Detected orphaned payment " + *p.paymentId + " (grandparent contract " + parent->second + " deleted)",
             LogLevel::info);
      purgedPayments.insert(*p.paymentId);
    } else if (!rA.count(aid)) {
      appLog("🔍 Detected orphaned payment " + *p.paymentId + " (agreement " + aid + " missing remotely)",
             LogLevel::info);
      purgedPayments.insert(*p.paymentId);
    }
  }

  auto spare = [&](const char* kind, const std::string& id) {
    if (!pending.count(id) && !window.touched(tableOfKind(kind), id)) return false;
    appLog(std::string("⏭️ Skipping ") + kind + " " + id + " (has pending sync)", LogLevel::debug);
    return true;
  };
  auto drop = [&](const char* kind, const auto& record, const std::string& id) {
    unwrap(data_->deleteLocalOnly(record));
    appLog(std::string("🗑️ Purged ") + kind + " " + id, LogLevel::debug);
    ++removed;
  };
  std::vector<LocalFileOf> files;
  for (const auto& p : payments)
    if (p.paymentId && purgedPayments.count(*p.paymentId) && !spare("payment", *p.paymentId)) drop("payment", p, *p.paymentId);
  for (const auto& a : agreements)
    if (a.agreementId && purgedAgreements.count(*a.agreementId) && !spare("agreement", *a.agreementId))
      drop("agreement", a, *a.agreementId);
  for (const auto& c : contracts)
    if (c.contractId && goneContracts.count(*c.contractId) && !spare("contract", *c.contractId)) {
      files.push_back({FileField::contractDocument, *c.contractId, c.governmentContractUrl});
      drop("contract", c, *c.contractId);
    }
  for (const auto& t : tenants)
    if (t.tenantId && !rT.count(*t.tenantId) && !spare("tenant", *t.tenantId)) {
      files.push_back({FileField::tenantPicture, *t.tenantId, t.tenantPictureUrl});
      files.push_back({FileField::tenantIdDocument, *t.tenantId, t.tenantIdUrl});
      drop("tenant", t, *t.tenantId);
    }
  return files;
}

void LeaseRepositoryImpl::purgeAllLocalLeaseData(const std::string& ownerId, const std::set<std::string>& pending,
                                                 const RefreshWindow& window) {
  const auto byOwner = Condition::eq("userId", ownerId);
  auto tx = data_->database().transaction();
  auto purge = [&](auto rows, const std::string& table, auto id) {
    for (const auto& r : rows) {
      const auto& key = id(r);
      if (key && (pending.count(*key) || window.touched(table, key))) continue;
      unwrap(data_->deleteLocalOnly(r));
    }
  };
  purge(unwrap(data_->get<Payment>({byOwner})), kPayments, [](const Payment& p) { return p.paymentId; });
  purge(unwrap(data_->get<Agreement>({byOwner})), kAgreements, [](const Agreement& a) { return a.agreementId; });
  purge(unwrap(data_->get<Contract>({byOwner})), kContracts, [](const Contract& c) { return c.contractId; });
  purge(unwrap(data_->get<Tenant>({byOwner})), kTenants, [](const Tenant& t) { return t.tenantId; });
  tx.commit();
  appLog("Purged all local lease data for team of " + ownerId + " as user has no remote access.", LogLevel::info);
}

}  // namespace tenvora
