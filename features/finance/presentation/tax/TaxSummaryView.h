#pragma once
#include <QWidget>

namespace tenvora {

class TaxWorksheet;
class TextView;

// The summary of the computed estimate: income and deductions, the formula, the tax and the net income.
class TaxSummaryView : public QWidget {
  Q_OBJECT
 public:
  explicit TaxSummaryView(const TaxWorksheet& worksheet, QWidget* parent = nullptr);

  TextView* grossText() const { return gross_; }
  TextView* deductedText() const { return deducted_; }  // none when nothing is deducted
  TextView* taxableText() const { return taxable_; }
  TextView* formulaText() const { return formula_; }
  TextView* taxText() const { return tax_; }
  TextView* netText() const { return net_; }

 private:
  TextView* gross_ = nullptr;
  TextView* deducted_ = nullptr;
  TextView* taxable_ = nullptr;
  TextView* formula_ = nullptr;
  TextView* tax_ = nullptr;
  TextView* net_ = nullptr;
};

}  // namespace tenvora
