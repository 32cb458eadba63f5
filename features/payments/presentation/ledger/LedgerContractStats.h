#pragma once
#include <QString>
#include <QWidget>

#include "core/foundation/Broadcast.h"
#include "features/lease/presentation/AmountFormatter.h"

namespace tenvora {

class TextView;

// "1 Payment", "3 Payments".
QString contractPaymentCountText(int count);
// The level name of a type text ("room" reads "Room"); any other text reads "Property".
QString propertyLevelName(const QString& typeText);
// "3/12 Months"; "3 Months" without contract months.
QString paidDurationText(long long monthsPaid, int contractMonths);

// The figures of one contract: payment count, tenant, unit with its level, money collected and months paid.
class LedgerContractStats : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString tenantName{};
    QString propertyName{};  // already resolved by the page, "Loading..." or "Unknown Property" included
    QString propertyType{};  // "site", "building", "floor", "room" or anything else
    double collected = 0;
    long long monthsPaid = 0;
    int contractMonths = 0;
    int paymentCount = 0;
    AmountFormatter formatAmount{};  // the display currency; required
  };

  explicit LedgerContractStats(Options options, QWidget* parent = nullptr);

  QString countText() const;
  QString propertyCaption() const;
  QString collectedText() const;
  QString durationText() const;

 private:
  void rereadTexts();
  void formatCollected();

  Options o_;
  TextView* count_ = nullptr;
  TextView* propertyCaption_ = nullptr;
  TextView* collected_ = nullptr;
  TextView* duration_ = nullptr;
  Subscription languageSubscription_;
};

}  // namespace tenvora
