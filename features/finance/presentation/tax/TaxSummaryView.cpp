/*
 * Builds the tax estimate's result view in one pass, inside the constructor. The worksheet is read
 * there and not kept, so a changed estimate needs a new view. Text lines are made first and stored
 * in the members that the accessors hand out, then wrapped in four cards stacked in one column.
 */
#include "features/finance/presentation/tax/TaxSummaryView.h"

#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/domain/tax/TaxWorksheet.h"
#include "features/finance/presentation/tax/TaxViewParts.h"

namespace tenvora {

using namespace taxview;
namespace {
// The colour comes as a function, so the theme lookup stays with the view instead of being fixed
// to one value here. Wrapping lets long translations and formulas break across lines.
TextView* line(const QString& text, QFont font, std::function<QColor()> color) {
  auto* view = new TextView(text, font, std::move(color));
  view->setWordWrap(true);
  return view;
}
}  // namespace

TaxSummaryView::TaxSummaryView(const TaxWorksheet& sheet, QWidget* parent) : QWidget(parent) {
  // Holds the worksheet by reference, which is fine because the lambda does not outlive the
  // constructor.
  const auto money = [&](double amount) { return sheet.formatTaxMoney(amount); };
  const auto text = [] { return theme().onSurface; };
  QList<QWidget*> summary;
  gross_ = line(translate(QStringLiteral("grossIncome")) + QStringLiteral(": ") + money(sheet.income()), appFont(15, 500), text);
  summary << gross_;
  // With zero deductions no line is made and deducted_ stays null, so callers of deductedText()
  // must check it.
  if (sheet.deductibleExpenses() > 0) {
    deducted_ = line(QStringLiteral("- ") + translate(QStringLiteral("totalDeductedExpenses")) + QStringLiteral(": ") +
                         money(sheet.deductibleExpenses()),
                     appFont(15, 500), [] { return material::orange700(); });
    summary << deducted_;
  }
  taxable_ = line(translate(QStringLiteral("taxableIncome")) + QStringLiteral(": ") + money(sheet.taxableIncome()),
                  appFont(15, 700), text);
  summary << taxable_;

  formula_ = line(sheet.appliedFormula(), appFont(14, 500), text);
  tax_ = line(money(sheet.calculatedTax()), appFont(24, 700), [] { return material::red700(); });
  net_ = line(money(sheet.netIncome()), appFont(24, 700), [] { return material::green800(); });

  // Passing this installs the layout on the view, and adding a card makes the view its Qt parent
  // and owner.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(taxCard(translate(QStringLiteral("incomeAndExpensesSummary")), summary));
  column->addWidget(taxCard(translate(QStringLiteral("appliedFormula")), {formula_}));
  column->addWidget(taxCard(translate(QStringLiteral("calculatedTax")), {tax_}));
  column->addWidget(taxCard(translate(QStringLiteral("netIncomeAfterTax")), {net_}));
}

}  // namespace tenvora
