// The open-lease list, the refresh from the backend and the purge of what the backend no longer has.
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "core/data/queue/QueueRow.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {
using namespace lease_detail;

namespace {

// These names are the keys under which the refresh window is asked about a record, so the same
// constants must serve the write and the purge.
const std::string kContracts = "lease_contracts", kAgreements = "lease_agreements", kPayments = "lease_payments",
                  kTenants = "tenants";

// The backend table of a record kind as the purge's log lines name it.
const std::string& tableOfKind(std::string_view kind) {
  if (kind == "payment") return kPayments;
  if (kind == "agreement") return kAgreements;
  if (kind == "contract") return kContracts;
  return kTenants;
}

// A missing date becomes the smallest value, which puts undated rows last in the descending sorts
// below.
std::int64_t when(const std::optional<DateTime>& d) { return d ? d->microsecondsSinceEpoch() : INT64_MIN; }

// Rows without an id are left out and duplicate ids collapse into one.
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
  // After the newest-first sort, emplace keeps the first payment per agreement and ignores later
  // ones. Payments of 3 March, 5 May and no date for one agreement leave the one of 5 May. The
  // stable sort is what keeps store order among equal dates.
  std::stable_sort(payments.begin(), payments.end(),
                   [](const Payment& a, const Payment& b) { return when(a.actualPayedDate) > when(b.actualPayedDate); });
  std::unordered_map<std::string, Payment> latest;
  for (auto& p : payments)
    if (p.agreementId && agreementIds.count(*p.agreementId)) latest.emplace(*p.agreementId, std::move(p));
  return latest;
}

}  // namespace

// The do... coroutine yields a plain list, and guarded turns it into the Result that callers
// receive.
QCoro::Task<Result<std::vector<LeaseRecord>>> LeaseRepositoryImpl::getLeases(bool sync) {
  co_return co_await guarded(doGetLeases(sync));
}

QCoro::Task<Result<std::vector<LeaseRecord>>> LeaseRepositoryImpl::withLatestPayments(std::vector<LeaseRecord> held,
                                                                                     std::set<std::string> agreementIds) {
  co_return co_await guarded(doWithLatestPayments(std::move(held), std::move(agreementIds)));
}

// Refreshes just the payment of the given agreements in a list the caller already has, without
// reading the leases again. Other records and the list order stay as they were.
QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::doWithLatestPayments(std::vector<LeaseRecord> held,
                                                                               std::set<std::string> agreementIds) {
  const Actor actor = requireUser();
  // Returning here also keeps an empty id list out of the query's "in" condition.
  if (agreementIds.empty()) co_return held;
  RecordQuery query;
  query.where = {Condition::in("agreementId", std::vector<sqlite::Value>(agreementIds.begin(), agreementIds.end()))};
  const auto latest = latestOf(unwrap(whoseRows(actor).rows<Payment>(std::move(query))), agreementIds);
  for (auto& record : held) {
    const auto& id = record.agreement.agreementId;
    if (!id || !agreementIds.count(*id)) continue;
    const auto p = latest.find(*id);
    // An agreement with no stored payment left gets the empty one, so a payment that has since
    // been deleted does not linger in the held record.
    record.payment = p != latest.end() ? PaymentModel::fromStoredRecord(p->second) : emptyPayment();
  }
  co_return held;
}

QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::doGetLeases(bool sync) {
  const Actor actor = requireUser();
  if (sync) co_return co_await robustFetch(actor.ownerId);
  co_return co_await fetchLocalLeases();
}

// Runs readLocalLeases on the store's worker and resumes with its list. The time stamp is taken
// once, so all contracts are converted against the same moment.
QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::fetchLocalLeases() {
  const Actor actor = requireUser();
  const DateTime stamp = now();
  const WhoseRows rule = whoseRows(actor);
  // Every payment is read for the latest of each agreement: tens of thousands of rows, on the store's worker.
  std::vector<LeaseRecord> records;
  std::exception_ptr raised;
  // The lambda writes to locals of this coroutine by reference, which holds because the coroutine
  // stays suspended until the worker is done. An exception is carried across in raised and thrown
  // again after the await; the returned true only says that the read ended.
  const std::function<Result<bool>()> read = [&]() -> Result<bool> {
    try {
      records = readLocalLeases(rule, stamp);
    } catch (...) {
      raised = std::current_exception();
    }
    return true;
  };
  unwrap(co_await data_->onStoreWorker(read));
  if (raised) std::rethrow_exception(raised);
  co_return records;
}

// Joins contracts, agreements, payments and tenants in memory, led by the contracts that have not
// ended. The id sets gathered at each step limit what is kept from the next table, and a table is
// not read when no id asks for it.
std::vector<LeaseRecord> LeaseRepositoryImpl::readLocalLeases(const WhoseRows& rule, const DateTime& stamp) {
  auto stored = unwrap(rule.rows<Contract>());
  std::vector<Contract> contracts;
  for (auto& c : stored)
    if (!c.contractEndedOn) contracts.push_back(std::move(c));
  // The newest start date comes first, and the records built below keep this order.
  std::stable_sort(contracts.begin(), contracts.end(),
                   [](const Contract& a, const Contract& b) { return when(a.contractStartDate) > when(b.contractStartDate); });
  if (contracts.empty()) return {};

  std::unordered_set<std::string> contractIds, tenantIds;
  for (const auto& c : contracts) {
    if (c.contractId) contractIds.insert(*c.contractId);
    if (isSet(c.tenantId)) tenantIds.insert(*c.tenantId);
  }
  std::unordered_map<std::string, Agreement> agreementByContract;
  // When several agreements name the same contract, the last one read replaces the others, so a
  // contract gives one lease. Payments are then looked up for that agreement alone.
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
  // A contract without an id or a stored agreement gives no record. A missing payment becomes the
  // empty one and a missing tenant stays unset, so neither hides the lease.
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

// Hands the ids that the backend still lists to the store, one record type at a time with its key
// column. It runs as the first step of the refresh's writes, after rows the user may not see were
// filtered out, so ids of those rows are not passed.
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

// Fetches the owner's data, narrows it to what the user may see, downloads files, then writes and
// purges in one settled step and answers from the local store. The awaits for properties and files
// must come before that step, since nothing may suspend inside it.
QCoro::Task<std::vector<LeaseRecord>> LeaseRepositoryImpl::robustFetch(std::string ownerId) {
  appLog("🔄 Starting robust fetch with cascade detection...", LogLevel::info);
  // Opened before the read: a record pending at any moment from here to the write keeps its local state.
  RefreshWindow window(*data_);
  LedgerData remote = unwrap(co_await remote_->fetchLeaseData(ownerId));
  // Asked for after the fetch, so the role checked below is the one that holds once the wait is
  // over.
  const Actor actor = requireUser();
  if (!actor.user.isLandlord()) {
    auto visibleTask = properties_->localAccessiblePropertyIds(actor.user.userId);
    const auto visible = unwrap(co_await std::move(visibleTask));
    // No visible property means no lease may stay on this device for the user. The purge goes
    // through the window, and when that reports false the local rows remain, though the answer is
    // an empty list either way.
    if (visible.empty()) {
      const auto purged = unwrap(window.settle([&]() -> VoidResult {
        purgeAllLocalLeaseData(ownerId, window);
        return {};
      }));
      if (!purged) appLog("⚠️ Local lease data kept: the refresh was interrupted", LogLevel::warning);
      co_return std::vector<LeaseRecord>{};
    }
    // The order matters, since each filter uses the ids that survived the one before. With only
    // property P1 visible, contract C2 on P2 goes, then its agreement, then that agreement's
    // payments. C2's tenant goes too unless a kept contract names the same tenant. Rows removed
    // here count as absent in cascadingPurge, so their local copies are purged as well.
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

  // A touched record's files are neither downloaded nor collected; a download only adds a file.
  for (auto& t : remote.tenants) {
    if (window.touched(kTenants, t.tenantId)) continue;
    // The reference is replaced in the fetched row itself, so the later upsert stores whatever
    // downloadFile answered.
    t.tenantPictureUrl = co_await downloadFile(t.tenantPictureUrl, *t.tenantId, FileField::tenantPicture);
    t.tenantIdUrl = co_await downloadFile(t.tenantIdUrl, *t.tenantId, FileField::tenantIdDocument);
  }
  for (auto& c : remote.contracts) {
    if (window.touched(kContracts, c.contractId)) continue;
    c.governmentContractUrl =
        co_await downloadFile(c.governmentContractUrl, *c.contractId, FileField::contractDocument);
  }

  // Every change of the refresh, settled: nothing suspends from the account check to the commit, and the files
  // of what it wrote or purged go once that has committed.
  std::vector<LocalFileOf> filesToDelete;
  // Remembers, for one written record, the local files it still refers to, so that the cleanup can
  // run later without the rows.
  struct Sweep {
    std::vector<QString> kept;
    std::string recordId;
    FileField field;
  };
  std::vector<Sweep> sweeps;
  // References starting with "http" are still remote and name no local file, so they are left out
  // of the paths to keep.
  auto localPaths = [](std::initializer_list<std::optional<std::string>> refs) {
    std::vector<QString> kept;
    for (const auto& ref : refs)
      if (ref && !ref->starts_with("http")) kept.push_back(QString::fromStdString(*ref));
    return kept;
  };
  int removed = 0;
  const std::function<VoidResult()> writes = [&]() -> VoidResult {
    cancelStaleDeletes(remote);
    for (const auto& c : remote.contracts) {
      // Asked again although the download loop asked too, because a record can be changed locally
      // while the downloads are awaited.
      if (window.touched(kContracts, c.contractId)) continue;
      unwrap(data_->upsertLocalOnly(c.toStoredAsIs()));
      sweeps.push_back({localPaths({c.governmentContractUrl}), *c.contractId, FileField::contractDocument});
    }
    for (const auto& t : remote.tenants) {
      if (window.touched(kTenants, t.tenantId)) continue;
      unwrap(data_->upsertLocalOnly(t.toStoredAsIs()));
      // The tenant's picture and identity document share one sweep, so both paths have to be in
      // its kept list.
      sweeps.push_back({localPaths({t.tenantPictureUrl, t.tenantIdUrl}), *t.tenantId, FileField::tenantPicture});
    }
    // Agreements and payments queue no file sweep here, so a touched row is simply passed over.
    for (const auto& a : remote.agreements)
      if (!window.touched(kAgreements, a.agreementId)) unwrap(data_->upsertLocalOnly(a.toStoredAsIs()));
    for (const auto& p : remote.payments)
      if (!window.touched(kPayments, p.paymentId)) unwrap(data_->upsertLocalOnly(p.toStoredAsIs()));
    // Comes after the upserts, so the purge reads rows just written as well; their ids are in the
    // fetched data and they stay.
    filesToDelete = cascadingPurge(remote, ownerId, window, removed);
    return {};
  };
  const std::function<void()> sweep = [&] {
    for (const auto& s : sweeps) collectStaleFiles(s.kept, s.recordId, s.field);
    for (const auto& f : filesToDelete) deleteLocalFiles(f.field, f.recordId, {f.path});
  };
  // On the store's worker: thousands of rows, and the window answers meanwhile.
  auto written = co_await window.settleOnWorker(writes, sweep);
  const bool settled = unwrap(std::move(written));
  // The refresh was not applied, so the caller gets the local leases as they stand and the
  // completion lines are not logged.
  if (!settled) co_return co_await fetchLocalLeases();
  appLog("✅ Cascading purge complete: " + std::to_string(removed) + " entities removed", LogLevel::info);
  appLog("✅ Robust fetch complete. Contracts: " + std::to_string(remote.contracts.size()), LogLevel::info);
  co_return co_await fetchLocalLeases();
}

// Finds and deletes the owner's local rows that the backend no longer has, along with rows whose
// parent is gone. It first collects all ids to purge, then deletes, and returns the files of the
// deleted rows for the caller to remove after the commit. If contract C1 is missing remotely but
// its agreement A1 and payment P1 are still listed, A1 is purged as an orphan of C1 and P1 as an
// orphan of A1.
std::vector<LocalFileOf> LeaseRepositoryImpl::cascadingPurge(const LedgerData& remote, const std::string& ownerId,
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
  // Unreadable ids come without a record kind, so they are added to all four sets.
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
    // Recorded for agreements that are themselves gone too, so a payment can be traced to its
    // contract.
    if (a.contractId) contractOfAgreement[*a.agreementId] = *a.contractId;
    if (!rA.count(*a.agreementId)) {
      goneAgreements.insert(*a.agreementId);
      purgedAgreements.insert(*a.agreementId);
    }
    // Checked against the backend's contracts and not the local ones, so an agreement whose
    // contract was never stored here is caught as well.
    if (a.contractId && !rC.count(*a.contractId)) {
      appLog("🔍 Detected orphaned agreement " + *a.agreementId + " (parent contract " + *a.contractId + " deleted)",
             LogLevel::info);
      purgedAgreements.insert(*a.agreementId);
    }
  }
  std::unordered_set<std::string> purgedPayments;
  for (const auto& p : payments) {
    if (!p.paymentId) continue;
    // A payment goes when it is itself missing remotely, whatever its agreement's state. One
    // without an agreement id is judged by this test alone.
    if (!rP.count(*p.paymentId)) purgedPayments.insert(*p.paymentId);
    if (!p.agreementId) continue;
    const std::string& aid = *p.agreementId;
    auto parent = contractOfAgreement.find(aid);
    // Needs purgedAgreements complete, which is why agreements are examined first. The last branch
    // catches a payment whose agreement is absent from both the backend and the local store. The
    // branches differ in their log line, and the set absorbs a payment added twice.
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

  // Asked last in the conditions below, so the skip is logged only for rows otherwise due for
  // removal. The answer is per record: sparing a contract does not hold back its agreements or
  // payments.
  auto spare = [&](const char* kind, const std::string& id) {
    if (!window.spared(tableOfKind(kind), id)) return false;
    appLog(std::string("⏭️ Skipping ") + kind + " " + id + " (has pending sync)", LogLevel::debug);
    return true;
  };
  auto drop = [&](const char* kind, const auto& record, const std::string& id) {
    unwrap(data_->deleteLocalOnly(record));
    appLog(std::string("🗑️ Purged ") + kind + " " + id, LogLevel::debug);
    ++removed;
  };
  std::vector<LocalFileOf> files;
  // Rows are deleted from the children up: payments, agreements, contracts, then tenants.
  for (const auto& p : payments)
    if (p.paymentId && purgedPayments.count(*p.paymentId) && !spare("payment", *p.paymentId)) drop("payment", p, *p.paymentId);
  for (const auto& a : agreements)
    if (a.agreementId && purgedAgreements.count(*a.agreementId) && !spare("agreement", *a.agreementId))
      drop("agreement", a, *a.agreementId);
  for (const auto& c : contracts)
    if (c.contractId && goneContracts.count(*c.contractId) && !spare("contract", *c.contractId)) {
      // The path is noted while the row is at hand; a spared contract adds nothing, so its
      // document stays.
      files.push_back({FileField::contractDocument, *c.contractId, c.governmentContractUrl});
      drop("contract", c, *c.contractId);
    }
  // Tenants are judged only by their own absence from the fetched data. For a user with limited
  // access, that includes tenants whom no visible contract names.
  for (const auto& t : tenants)
    if (t.tenantId && !rT.count(*t.tenantId) && !spare("tenant", *t.tenantId)) {
      files.push_back({FileField::tenantPicture, *t.tenantId, t.tenantPictureUrl});
      files.push_back({FileField::tenantIdDocument, *t.tenantId, t.tenantIdUrl});
      drop("tenant", t, *t.tenantId);
    }
  return files;
}

// Deletes the owner's lease rows without comparing them with the backend, again from payments up
// to tenants. Only records the window spares are kept.
void LeaseRepositoryImpl::purgeAllLocalLeaseData(const std::string& ownerId, const RefreshWindow& window) {
  const auto byOwner = Condition::eq("userId", ownerId);
  auto purge = [&](auto rows, const std::string& table, auto id) {
    for (const auto& r : rows) {
      // The id is passed on as an optional, so a row without one is also put to the window,
      // whereas cascadingPurge passes over such rows.
      const auto& key = id(r);
      if (window.spared(table, key)) continue;
      unwrap(data_->deleteLocalOnly(r));
    }
  };
  purge(unwrap(data_->get<Payment>({byOwner})), kPayments, [](const Payment& p) { return p.paymentId; });
  purge(unwrap(data_->get<Agreement>({byOwner})), kAgreements, [](const Agreement& a) { return a.agreementId; });
  purge(unwrap(data_->get<Contract>({byOwner})), kContracts, [](const Contract& c) { return c.contractId; });
  purge(unwrap(data_->get<Tenant>({byOwner})), kTenants, [](const Tenant& t) { return t.tenantId; });
  appLog("Purged all local lease data for team of " + ownerId + " as user has no remote access.", LogLevel::info);
}

}  // namespace tenvora
