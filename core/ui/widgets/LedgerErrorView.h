#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class CraftedButton;
class TextView;

// What a ledger tab shows when its ledger failed to load: the error and a retry button.
class LedgerErrorView : public QWidget {
  Q_OBJECT
 public:
  LedgerErrorView(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);
  QString messageText() const;
  CraftedButton* retryButton() const { return button_; }

 private:
  TextView* message_ = nullptr;
  CraftedButton* button_ = nullptr;
};

}  // namespace tenvora
