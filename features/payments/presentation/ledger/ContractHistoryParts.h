#pragma once

// What the contract history page's files share.
namespace tenvora {

namespace {

// The tour's three steps: the first section's summary card, its payments panel and its table.
constexpr const char* kLedgerCardTourKey = "ledgerContractCard";

constexpr const char* kLedgerPanelTourKey = "ledgerPaymentsPanel";
constexpr const char* kLedgerTableTourKey = "ledgerPaymentsTable";

}  // namespace

}  // namespace tenvora
