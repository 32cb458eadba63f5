#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "features/finance/domain/tax/TaxWorksheet.h"

class QSlider;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class CraftedDatePicker;
class CraftedTextField;
class SegmentedToggle;
class TextController;
class TextView;

// The input view of the tax screen over its worksheet: every edit goes to the worksheet, then the
// computed texts are shown again. A change of choices or rows builds the cards anew (the old ones
// are released after the current event, so a control may remove itself).
class TaxInputView : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    TaxWorksheet* worksheet = nullptr;  // the screen's
    std::function<void(std::optional<AdditionalExpense>)> onEditExpense{};
  };

  struct BracketRowViews {
    CraftedTextField* min = nullptr;
    CraftedTextField* max = nullptr;
    CraftedTextField* rate = nullptr;
    CraftedTextField* lastField = nullptr;  // deduction, or tax on slice in custom mode
    QSlider* slider = nullptr;
    TextView* sliderLabel = nullptr;
    CraftedButton* removeButton = nullptr;
    TextView* error = nullptr;
  };

  struct ExpenseRowViews {
    CraftedButton* editButton = nullptr;
    CraftedButton* removeButton = nullptr;
  };

  explicit TaxInputView(Options options, QWidget* parent = nullptr);
  ~TaxInputView() override;

  // Builds every card from the worksheet.
  void rebuild();
  // Shows the worksheet's current texts and results without rebuilding.
  void refreshValues();

  CraftedDatePicker* periodPicker() const { return periodPicker_; }
  SegmentedToggle* ownerToggle() const { return ownerToggle_; }
  SegmentedToggle* deductionToggle() const { return deductionToggle_; }
  SegmentedToggle* methodToggle() const { return methodToggle_; }
  SegmentedToggle* modeToggle() const { return modeToggle_; }
  CraftedTextField* incomeField() const { return incomeField_; }
  CraftedTextField* expensesField() const { return expensesField_; }
  CraftedTextField* standardRateField() const { return standardRateField_; }
  CraftedTextField* corporateRateField() const { return corporateRateField_; }
  CraftedTextField* flatRateField() const { return flatRateField_; }
  TextView* taxableText() const { return taxableText_; }
  TextView* additionalTotalText() const { return additionalTotalText_; }
  TextView* standardDeductionText() const { return standardDeductionText_; }
  QWidget* itemizedOnlyChip() const { return itemizedOnlyChip_; }
  TextView* noteText() const { return noteText_; }
  const std::vector<BracketRowViews>& bracketRows() const { return rows_; }
  CraftedButton* addBracketButton() const { return addBracketButton_; }
  CraftedButton* addExpenseButton() const { return addExpenseButton_; }
  const std::vector<ExpenseRowViews>& expenseRows() const { return expenseRows_; }
  QWidget* content() const { return content_; }

 private:
  struct Controllers;
  void clearRefs();
  QWidget* periodCard();
  QWidget* taxpayerCard();
  QWidget* incomeCard();
  QWidget* deductionBlock();
  QWidget* expensesCard();
  QWidget* methodCard();
  QWidget* flatRateBlock();
  QWidget* bracketEditor();
  QWidget* bracketRow(int index);
  QWidget* corporateCard();
  QWidget* noteBox(const QString& text);
  CraftedTextField* amountField(TextController* controller, std::function<void(const QString&)> onChanged,
                                bool enabled = true);
  CraftedTextField* percentField(TextController* controller, std::function<void(const QString&)> onChanged);
  // Runs the change on the worksheet, then shows the results.
  void apply(const std::function<void(TaxWorksheet&)>& change, bool structural = false);

  Options o_;
  TaxWorksheet& sheet_;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> content_;
  std::unique_ptr<Controllers> controllers_;
  CraftedDatePicker* periodPicker_ = nullptr;
  SegmentedToggle* ownerToggle_ = nullptr;
  SegmentedToggle* deductionToggle_ = nullptr;
  SegmentedToggle* methodToggle_ = nullptr;
  SegmentedToggle* modeToggle_ = nullptr;
  CraftedTextField* incomeField_ = nullptr;
  CraftedTextField* expensesField_ = nullptr;
  CraftedTextField* standardRateField_ = nullptr;
  CraftedTextField* corporateRateField_ = nullptr;
  CraftedTextField* flatRateField_ = nullptr;
  TextView* taxableText_ = nullptr;
  TextView* additionalTotalText_ = nullptr;
  TextView* standardDeductionText_ = nullptr;
  QWidget* itemizedOnlyChip_ = nullptr;
  TextView* noteText_ = nullptr;
  std::vector<BracketRowViews> rows_;
  CraftedButton* addBracketButton_ = nullptr;
  CraftedButton* addExpenseButton_ = nullptr;
  std::vector<ExpenseRowViews> expenseRows_;
};

}  // namespace tenvora
