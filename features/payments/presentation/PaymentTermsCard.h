#pragma once
#include <QWidget>

#include <functional>

#include "core/foundation/Broadcast.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/presentation/LeaseViewServices.h"

namespace tenvora {

class TextView;

// The payment panel's "editPaymentTerms" card: the agreement's rent and cycle, each opening the one-field edit
// sheet. A changed value goes to the panel's owner, which sends it to the lease holder; until the holder
// answers (success or error) the tiles take no taps.
class PaymentTermsCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    AgreementModel agreement{};
    std::function<void(double)> onRentPriceChanged{};
    std::function<void(int)> onPaymentCycleChanged{};
    std::function<bool()> panelBusy{};  // the panel's other busy flags (recording, deleting)
  };

  PaymentTermsCard(Options options, LeaseViewServices services, QWidget* parent = nullptr);

  void setAgreement(AgreementModel agreement);
  bool termUpdateBusy() const { return termUpdateBusy_; }
  bool takesTaps() const;
  QString rentValueText() const;
  QString cycleValueText() const;

  // What a tap on each tile does.
  void editRent();
  void editCycle();
  // The sheets' save handlers: unreadable or unchanged values send nothing.
  void saveRentText(const QString& text);
  void saveCycleText(const QString& text);

 private:
  void refresh();

  Options o_;
  LeaseViewServices services_;
  bool termUpdateBusy_ = false;
  TextView* rentValue_ = nullptr;
  TextView* cycleValue_ = nullptr;
  QWidget* rentTile_ = nullptr;
  QWidget* cycleTile_ = nullptr;
  Subscription leaseSubscription_;
};

}  // namespace tenvora
