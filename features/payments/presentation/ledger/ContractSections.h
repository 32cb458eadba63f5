#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/payments/presentation/ledger/ContractCard.h"

namespace tenvora {

class LeaseBloc;

// What the history page hands each payments table; every action becomes a LeaseBloc event.
struct PaymentTableActions {
  std::function<void(const std::string& paymentId)> onDelete;
  std::function<void(const PaymentModel& paymentWithNewDate)> onChangeDate;
  std::function<void(const std::string& paymentId, double amount)> onChangeAmount;
  std::function<void(const std::string& paymentId, long long cycles)> onChangeCycles;
  std::function<void()> onRecordPayment;  // open contracts with an id only
};

struct ContractSectionInputs {
  const ContractHistoryRow* row = nullptr;
  AgreementModel agreement;
  std::string propertyId;
  PropertyType propertyType = PropertyType::site;
  std::shared_ptr<LeaseBloc> leaseBloc;
  bool open = true;
  long long paidCycles = 0;
};

// A view the completion flows may give a contract's section in place of the page's own.
struct ContractSectionBuilders {
  // Shown under a fully paid open contract with a duration; `onCreateNew` after terminate-and-create-new.
  std::function<QWidget*(const ContractSectionInputs&, std::function<void()> onCreateNew)> completionOptions;
};

}  // namespace tenvora
