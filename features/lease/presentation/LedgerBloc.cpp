#include "features/lease/presentation/LedgerBloc.h"

namespace tenvora {
namespace {
std::optional<std::string> userIdOf(const std::shared_ptr<UserSession>& session) {
  if (!session || !session->user()) return std::nullopt;
  return session->user()->userId;
}
}  // namespace

LedgerBloc::LedgerBloc(std::shared_ptr<LeaseRepository> repository, std::shared_ptr<UserSession> session)
    : Bloc(LedgerInitial{}), repository_(std::move(repository)), session_(std::move(session)) {
  userId_ = userIdOf(session_);
  if (session_)
    userConnection_ = QObject::connect(session_.get(), &UserSession::userChanged, session_.get(), [this] { userChanged(); });
}

LedgerBloc::~LedgerBloc() { QObject::disconnect(userConnection_); }

void LedgerBloc::userChanged() {
  const auto now = userIdOf(session_);
  // Another account's units must not carry over into this one's occupancy.
  if (now != userId_) properties_.clear();
  userId_ = now;
}

QCoro::Task<> LedgerBloc::onEvent(LedgerEvent event) {
  if (const auto* fetch = std::get_if<FetchLedgerEvent>(&event)) {
    emitFor(event, LedgerLoading{LedgerAction::fetchLedger, fetch->propertyId});
    auto ledger = co_await repository_->getLedgerData(fetch->propertyId);
    if (!ledger) {
      emitFor(event, LedgerError{ledger.failure().message});
      co_return;
    }
    auto data = std::make_shared<const LedgerData>(std::move(ledger).value());
    auto occupancy =
        computeUnitOccupancy(data->agreements, data->contracts, data->payments, properties_, data->tenants);
    emitFor(event, LedgerLoaded{fetch->propertyId, std::move(data), std::move(occupancy)});
  } else if (auto* update = std::get_if<UpdateLedgerProperties>(&event)) {
    properties_ = update->properties;
    if (const auto* loaded = std::get_if<LedgerLoaded>(&state())) {
      const auto& d = *loaded->data;
      LedgerLoaded next{loaded->propertyId, loaded->data,
                        computeUnitOccupancy(d.agreements, d.contracts, d.payments, properties_, d.tenants)};
      emitFor(event, std::move(next));
    }
  } else {
    // The property list stays: the fetch that follows a reset still finds the running leases.
    emitFor(event, LedgerInitial{});
  }
}

}  // namespace tenvora
