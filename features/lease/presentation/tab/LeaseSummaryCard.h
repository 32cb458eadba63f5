#pragma once
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/foundation/CancelToken.h"
#include "features/lease/presentation/tab/LeaseSummaryTexts.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"

namespace tenvora {

class FlagNotifier;
class TextView;

// The card above the lease form: the contract document, the four terms, preview and download actions, and
// the switch that opens and closes the form. It keeps no data; the lease tab hands it new inputs.
class LeaseSummaryCard : public QWidget {
  Q_OBJECT
 public:
  LeaseSummaryCard(LeaseSummaryInputs inputs, FlagNotifier* editFlag, LeaseTabDeps deps, QWidget* parent = nullptr);
  ~LeaseSummaryCard() override;

  void setInputs(LeaseSummaryInputs inputs);
  const LeaseSummaryInputs& inputs() const { return inputs_; }
  LeaseSummaryMode mode() const { return leaseSummaryModeOf(inputs_); }
  // The rent row as shown ("..." until the currency display answered).
  QString rentText() const { return rentText_; }
  bool showsActions() const { return inputs_.hasOpenLease; }

  void toggleSection();
  // The document picture (or its placeholder) of these inputs, icons of the given size.
  static QWidget* documentPicture(const LeaseSummaryInputs& inputs, int iconSize, QWidget* parent);
  // Each action stops once the card is gone.
  QCoro::Task<> showContractDocumentPreview();
  QCoro::Task<> showContractDownloadOptions();
  QCoro::Task<> downloadContractDocument();
  QCoro::Task<> generateRentalAgreement();

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  QWidget* buildPicture(QWidget* parent);
  QWidget* buildTermsContent(QWidget* parent);
  QWidget* buildActions(QWidget* parent);
  void layoutLayers();
  void requestRentText();
  void rebuildRentChip();
  void showSnack(const QString& text);
  QString rootName() const;

  LeaseSummaryInputs inputs_;
  QPointer<FlagNotifier> editFlag_;
  LeaseTabDeps deps_;
  QWidget* surface_ = nullptr;
  QWidget* picture_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* veil_ = nullptr;
  QWidget* actions_ = nullptr;
  QWidget* rentChip_ = nullptr;
  QString rentText_;
  int rentRequest_ = 0;
  // Ends the card's document reads when the card goes with its page.
  std::shared_ptr<CancelToken> reads_;
};

}  // namespace tenvora
