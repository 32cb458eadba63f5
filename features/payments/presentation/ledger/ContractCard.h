/*
 * Declares two widgets for the top of a contract section: a head with its status, period and
 * buttons, and a larger card that holds such a head together with the contract's figures. Each
 * takes one Options value at construction and keeps it as a member. The actions go out through the
 * callbacks in the inner Options, so the card itself needs no knowledge of the page that uses it.
 */
#pragma once
#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/foundation/DateTime.h"
#include "features/payments/presentation/ledger/ContractStatus.h"
#include "features/lease/presentation/AmountFormatter.h"

namespace tenvora {

// Forward declarations are enough here, since the header only holds pointers to these types; a
// file that calls into them needs their own headers.
class CraftedButton;
class LeaseBloc;
class LedgerContractStats;
class TextView;

// The head of every contract section: number, status chip, period, delete (after a confirmation) and export.
class ContractCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int number = 1;
    std::optional<QColor> background{};
    DateTime startDate{};
    DateTime endDate{};
    std::function<void()> onExport{};
    std::function<void()> onDelete{};
    std::string contractId{};
    bool open = true;
    std::optional<DateTime> contractEndedOn{};
    long long paidCycles = 0;
    int durationMonths = 0;
    std::shared_ptr<LeaseBloc> leaseBloc{};  // the delete button follows its deleteContract loading
  };

  explicit ContractCard(Options options, QWidget* parent = nullptr);

  ContractStatus status() const { return status_; }
  const std::string& contractId() const { return o_.contractId; }
  QString periodText() const;
  // The card lends out its button without giving up ownership, so callers must not delete it or
  // keep the pointer longer than the card.
  CraftedButton* deleteButton() const { return delete_; }
  CraftedButton* exportButton() const { return export_; }
  // Asks for the confirmation, then calls onDelete.
  void pressDelete();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void followLease();

  Options o_;
  ContractStatus status_ = ContractStatus::none;
  TextView* period_ = nullptr;
  CraftedButton* delete_ = nullptr;
  CraftedButton* export_ = nullptr;
  // Held as a member so that the subscription lasts no longer than the card it reports to.
  Subscription leaseSubscription_;
};

// An open contract's head: its card above the contract's figures.
class LedgerContractCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString tenantName{};
    // An absent name is kept apart from an empty one; shownPropertyName() gives the name for
    // display.
    std::optional<QString> propertyName{};
    std::optional<QString> propertyTypeName{};
    bool nameLoading = false;
    double totalCollected = 0;
    int contractDuration = 0;
    long long durationPaidFor = 0;
    int paymentCount = 0;
    ContractCard::Options card{};
    AmountFormatter formatAmount{};
  };

  explicit LedgerContractCard(Options options, QWidget* parent = nullptr);

  ContractCard* card() const { return card_; }
  LedgerContractStats* statsView() const { return stats_; }
  QString shownPropertyName() const;

 private:
  Options o_;
  ContractCard* card_ = nullptr;
  LedgerContractStats* stats_ = nullptr;
};

}  // namespace tenvora
