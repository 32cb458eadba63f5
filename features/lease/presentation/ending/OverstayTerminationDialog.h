#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

#include "features/lease/presentation/LeaseViewServices.h"

namespace tenvora {

class CraftedButton;
class OverstayFeeText;
class TextController;
class TextView;

// The overstay sheet's body: how long the tenant stayed past the paid period, what it costs, the amount to
// collect, and the two ways out. It only shows and collects; the buttons run the caller's actions.
class OverstayTerminationDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int overstayDays = 0;
    int cycleMonths = 1;
    double proRatedCost = 0;
    TextController* amountController = nullptr;  // stays the caller's
    std::function<void()> onCollectAndFinish{};
    std::function<void()> onWaiveFee{};
    QString currencyCode{};
  };

  OverstayTerminationDialog(Options options, LeaseViewServices services, QWidget* parent = nullptr);

  QString feeText() const;
  QString descriptionText() const;
  CraftedButton* waiveButton() const { return waive_; }
  CraftedButton* collectButton() const { return collect_; }

 private:
  Options o_;
  OverstayFeeText* fee_ = nullptr;
  CraftedButton* waive_ = nullptr;
  CraftedButton* collect_ = nullptr;
};

// The dialog's accent, a dark orange.
QColor overstayAccent();

}  // namespace tenvora
