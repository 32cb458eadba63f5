#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "core/foundation/Broadcast.h"
#include "core/calendar/format/AmountFieldText.h"
#include "features/lease/presentation/AmountFormatter.h"

namespace tenvora {

class AdjustmentOptionCard;
class CraftedButton;
class CraftedTextField;
class TextController;
class TextView;
class TitledValueField;

// The body of the sheets that finalise a cycle shorter or dearer than the agreement's: the full and the
// adjusted terms as two cards, the amount and cycle fields, and "update agreement". The two controllers
// stay the caller's; it reads them on confirm. The amount field holds base-currency amounts.
class PaymentAdjustmentSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxCycles = 24;

  struct Options {
    int adjustedCycle = 1;
    int standardCycle = 1;
    double standardAmount = 0.0;
    double adjustedAmount = 0.0;
    std::optional<QString> durationBreakdown{};
    TextController* amountController = nullptr;  // required
    TextController* cycleController = nullptr;   // required
    std::function<void()> onConfirm{};
    AmountFormatter formatAmount{};       // the cards' display-currency texts
    QString baseCurrencyCode = "ETB";     // the amount field's unit
  };

  explicit PaymentAdjustmentSheet(Options options, QWidget* parent = nullptr);
  ~PaymentAdjustmentSheet() override;

  // The typed amount within 1 of `amount` and the typed cycle equal to `cycle`.
  bool isOptionSelected(int cycle, double amount) const;
  // A card's tap: the option's base amount and cycle into the two fields.
  void selectAdjustmentOption(int cycle, double amount);

  AdjustmentOptionCard* standardCard() const { return standard_; }
  AdjustmentOptionCard* adjustedCard() const { return adjusted_; }
  TitledValueField* amountField() const { return amountRow_; }
  TitledValueField* cycleField() const { return cycleRow_; }
  CraftedTextField* amountEditor() const { return amountEditor_; }
  CraftedTextField* cycleEditor() const { return cycleEditor_; }
  CraftedButton* confirmButton() const { return confirm_; }

 private:
  void rebuild();
  QWidget* buildHeader();
  QWidget* adjustedSubtitle();

  Options o_;
  AdjustmentOptionCard* standard_ = nullptr;
  AdjustmentOptionCard* adjusted_ = nullptr;
  TitledValueField* amountRow_ = nullptr;
  TitledValueField* cycleRow_ = nullptr;
  CraftedTextField* amountEditor_ = nullptr;
  CraftedTextField* cycleEditor_ = nullptr;
  CraftedButton* confirm_ = nullptr;
  TextView* standardSubtitle_ = nullptr;
  TextView* adjustedCycleText_ = nullptr;
  Subscription language_;
};

}  // namespace tenvora
