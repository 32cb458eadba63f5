#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class CraftedButton;
class TextView;

// What a ledger screen shows when there is no ledger to show.
class LedgerEmptyView : public QWidget {
  Q_OBJECT
 public:
  explicit LedgerEmptyView(QWidget* parent = nullptr);
  TextView* textView() const { return text_; }

 private:
  TextView* text_ = nullptr;
};

// What a ledger screen shows when its ledger could not be loaded: "Error: " and the message, and a retry.
class LedgerErrorView : public QWidget {
  Q_OBJECT
 public:
  LedgerErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);
  TextView* textView() const { return text_; }
  CraftedButton* retryButton() const { return retry_; }

 private:
  TextView* text_ = nullptr;
  CraftedButton* retry_ = nullptr;
};

}  // namespace tenvora
