#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

class CraftedButton;
class LoadingAnimation;
class TextView;

inline constexpr char kEmptyLedgerAnimationPath[] = ":/tenvora/animations/empty_ledger.json";

// What a ledger screen shows when there is no ledger to show.
class LedgerEmptyView : public QWidget {
  Q_OBJECT
 public:
  explicit LedgerEmptyView(QWidget* parent = nullptr);
  TextView* textView() const { return text_; }
  // Played once, then resting on its last frame.
  LoadingAnimation* animation() const { return animation_; }

 private:
  LoadingAnimation* animation_ = nullptr;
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
