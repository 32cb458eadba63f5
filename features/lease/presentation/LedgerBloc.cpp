#include "features/lease/presentation/LedgerBloc.h"

namespace tenvora {
namespace {
std::optional<std::string> userIdOf(const std::shared_ptr<UserSession>& session) {
  if (!session || !session->user()) return std::nullopt;
  return session->user()->userId;
}

// Past this many contracts written since the last full read, reading the whole ledger again is as good.
constexpr std::size_t kMaxPatchedContracts = 500;

void mergeInto(std::set<std::string>& into, const std::set<std::string>& ids) { into.insert(ids.begin(), ids.end()); }
}  // namespace

LedgerBloc::LedgerBloc(std::shared_ptr<LeaseRepository> repository, std::shared_ptr<UserSession> session,
                       DataChangeNotifier& notifier)
    : Bloc(LedgerInitial{}), repository_(std::move(repository)), session_(std::move(session)) {
  userId_ = userIdOf(session_);
  if (session_)
    userConnection_ = QObject::connect(session_.get(), &UserSession::userChanged, session_.get(), [this] { userChanged(); });
  changes_ = notifier.changes([this](const DataChange& change) { onDataChange(change); });
}

LedgerBloc::~LedgerBloc() { QObject::disconnect(userConnection_); }

void LedgerBloc::userChanged() {
  const auto now = userIdOf(session_);
  // Another account's units must not carry over into this one's occupancy.
  if (now != userId_) {
    properties_.clear();
    ++propertiesVersion_;
    held_.reset();
    heldLoad_.reset();
    heldStamp_.reset();
    unplaced_ = true;
  }
  userId_ = now;
}

void LedgerBloc::onDataChange(const DataChange& change) {
  if (change.type == DataType::log) return;
  // A property change may take contracts with it; a change without ids could be anything.
  if (change.type == DataType::property || change.ids.empty()) {
    unplaced_ = true;
    return;
  }
  mergeInto(written_.contracts, change.ids.contracts);
  mergeInto(written_.agreements, change.ids.agreements);
  mergeInto(written_.payments, change.ids.payments);
  mergeInto(written_.tenants, change.ids.tenants);
  if (written_.contracts.size() + written_.agreements.size() > kMaxPatchedContracts) unplaced_ = true;
}

QCoro::Task<> LedgerBloc::onEvent(LedgerEvent event) {
  if (const auto* fetch = std::get_if<FetchLedgerEvent>(&event)) {
    const auto propertyId = fetch->propertyId;
    co_await this->fetch(std::move(event), propertyId);
  } else if (auto* update = std::get_if<UpdateLedgerProperties>(&event)) {
    // Pages hand the list on after every reload of it: the same list leaves the occupancy, and the patch
    // after the next write, as they are.
    if (update->properties == properties_) co_return;
    properties_ = update->properties;
    ++propertiesVersion_;
    if (const auto* loaded = std::get_if<LedgerLoaded>(&state())) {
      const auto& d = *loaded->data;
      LedgerLoaded next{loaded->propertyId, loaded->data,
                        computeUnitOccupancy(d.agreements, d.contracts, d.payments, properties_, d.tenants),
                        ++revisions_, 0, {}, {}};
      emitLoaded(event, std::move(next), 0, heldStamp_);  // the same load: a read under way still replaces it
    }
  } else {
    // The property list stays: the fetch that follows a reset still finds the running leases.
    emitFor(event, LedgerInitial{});
  }
}

QCoro::Task<> LedgerBloc::fetch(LedgerEvent event, std::optional<std::string> propertyId) {
  emitFor(event, LedgerLoading{LedgerAction::fetchLedger, propertyId});
  const std::uint64_t ticket = ++tickets_;
  const bool whole = !propertyId;
  // Taken before any read: a write while it runs makes the next fetch read again.
  const std::optional<StoreStamp> stamp = whole ? repository_->ledgerStamp() : std::nullopt;
  // Nothing written anywhere since the held ledger was read (a return to a page): it stands as it is.
  if (whole && heldLoad_ && stamp && stamp == heldStamp_ && !unplaced_ && written_.empty() && fullReads_ == 0 &&
      heldProperties_ == propertiesVersion_) {
    emitLoaded(event, *heldLoad_, ticket, stamp);
    co_return;
  }
  if (whole && held_ && !unplaced_ && !written_.empty() && fullReads_ == 0 && co_await patch(event, ticket, stamp))
    co_return;
  if (whole) {
    // What is written from now on is read again by the next patch, whether this read saw it or not.
    written_ = {};
    unplaced_ = false;
    ++fullReads_;
  }
  auto ledger = co_await repository_->getLedgerData(propertyId);
  if (whole) --fullReads_;
  if (ticket < shown_) co_return;  // a newer load is shown already
  if (!ledger) {
    if (whole) unplaced_ = true;
    emitFor(event, LedgerError{ledger.failure().message});
    co_return;
  }
  auto data = std::make_shared<const LedgerData>(std::move(ledger).value());
  auto occupancy = computeUnitOccupancy(data->agreements, data->contracts, data->payments, properties_, data->tenants);
  emitLoaded(event, LedgerLoaded{propertyId, std::move(data), std::move(occupancy), ++revisions_, 0, {}, {}},
             ticket, stamp);
}

QCoro::Task<bool> LedgerBloc::patch(LedgerEvent event, std::uint64_t ticket, std::optional<StoreStamp> stamp) {
  const ChangedIds asked = written_;
  const auto keys = ledgerKeysOf(*held_, asked);
  if (!keys) co_return false;
  auto rows = co_await repository_->getLedgerRows(*keys);
  // A failed read, or a full read or newer load that started meanwhile: the whole ledger is read instead.
  if (!rows || !held_ || fullReads_ > 0 || ticket < shown_) co_return false;
  // The next patch reads these again by their contracts: a payment deleted now is no longer in the ledger.
  for (const auto& id : asked.payments) written_.payments.erase(id);
  mergeInto(written_.contracts, keys->contracts);
  mergeInto(written_.agreements, keys->agreements);
  mergeInto(written_.tenants, keys->tenants);
  // Read again as they are held (a second fetch after one write): the held load stands, and with it every
  // figure made of it.
  if (heldLoad_ && heldProperties_ == propertiesVersion_ && ledgerHolds(*held_, *keys, rows.value())) {
    emitLoaded(event, *heldLoad_, ticket, stamp);
    co_return true;
  }
  auto data = std::make_shared<const LedgerData>(patchLedger(*held_, *keys, rows.value()));
  auto occupancy =
      heldProperties_ == propertiesVersion_
          ? updateUnitOccupancy(heldOccupancy_, *held_, *data, *keys, properties_)
          : computeUnitOccupancy(data->agreements, data->contracts, data->payments, properties_, data->tenants);
  emitLoaded(event, LedgerLoaded{std::nullopt, std::move(data), std::move(occupancy), ++revisions_, heldRevision_,
                                 keys->contracts, keys->agreements},
             ticket, stamp);
  co_return true;
}

void LedgerBloc::emitLoaded(const LedgerEvent& event, LedgerLoaded next, std::uint64_t ticket,
                            std::optional<StoreStamp> stamp) {
  shown_ = std::max(shown_, ticket);
  emitFor(event, std::move(next));
  // An equal load is not emitted: the one shown stays the one held.
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state()); loaded && !loaded->propertyId) {
    held_ = loaded->data;
    heldRevision_ = loaded->revision;
    heldLoad_ = *loaded;
    heldOccupancy_ = loaded->occupancy;
    heldProperties_ = propertiesVersion_;
    heldStamp_ = stamp;
  }
}

}  // namespace tenvora
