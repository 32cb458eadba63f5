#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/finance/domain/tax/TaxWorksheet.h"
#include "features/finance/presentation/tax/TaxInputView.h"

class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class PausableTimer;

// The yearly rental-income tax estimate: the input view (period, taxpayer, income and expenses,
// methods, brackets, additional expenses) and the summary view, with the action bar below.
// It stores and sends nothing; "generatePDF" hands the report data to the opener.
class TaxCalculationScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kHandoverDelay{350};

  struct Options {
    DateTime yearDate{};
    std::vector<Payment> payments{};
    std::vector<PropertyLog> propertyLogs{};
    // Gets the report data after the sheet has closed; without it "generatePDF" is not offered.
    std::function<void(const TaxReportData&)> onGenerateReport{};
    TaxSettingsReader settings{};
    std::shared_ptr<Clock> clock{};  // counts the handover pause; the message clock when null
  };

  explicit TaxCalculationScreen(Options options, QWidget* parent = nullptr);
  ~TaxCalculationScreen() override;

  // The screen currency and its money text, looked up at every call.
  CurrencyInfo currency() const { return worksheet_.currency(); }
  QString formatTaxMoney(double amount, bool includeSymbol = true) const {
    return worksheet_.formatTaxMoney(amount, includeSymbol);
  }

  // The actions of the action bar and the expenses card.
  void calculateAndPreview();
  void edit();
  void generatePdf();
  QCoro::Task<> openExpenseDialog(std::optional<AdditionalExpense> entry = std::nullopt);

  const TaxWorksheet& worksheet() const { return worksheet_; }
  bool showsSummary() const { return showSummary_; }
  bool isGenerating() const { return isGenerating_; }
  TaxInputView* inputView() const { return input_; }
  QWidget* summaryView() const { return summary_; }
  CraftedButton* previewButton() const { return previewButton_; }
  CraftedButton* editButton() const { return editButton_; }
  CraftedButton* generateButton() const { return generateButton_; }
  PausableTimer* handoverTimer() const { return handover_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showView();
  void rebuildActionBar();
  void finishHandover();
  bool sheetClosed() const;

  Options o_;
  TaxWorksheet worksheet_;
  bool showSummary_ = false;
  bool isGenerating_ = false;
  std::optional<TaxReportData> pending_;
  QVBoxLayout* viewSlot_ = nullptr;
  QVBoxLayout* actionSlot_ = nullptr;
  QWidget* bottomSpace_ = nullptr;
  QPointer<TaxInputView> input_;
  QPointer<QWidget> summary_;
  QPointer<QWidget> actionBar_;
  CraftedButton* previewButton_ = nullptr;
  CraftedButton* editButton_ = nullptr;
  CraftedButton* generateButton_ = nullptr;
  PausableTimer* handover_ = nullptr;
};

}  // namespace tenvora
