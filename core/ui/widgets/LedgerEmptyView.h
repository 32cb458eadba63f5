#pragma once
#include <QWidget>

namespace tenvora {

class LoadingAnimation;

// What a ledger tab shows with no ledger: the empty-ledger animation, played once, above "No ledger data".
class LedgerEmptyView : public QWidget {
  Q_OBJECT
 public:
  static constexpr char kAnimationPath[] = ":/tenvora/animations/empty_ledger.json";
  explicit LedgerEmptyView(QWidget* parent = nullptr);
  LoadingAnimation* animation() const { return animation_; }

 private:
  LoadingAnimation* animation_ = nullptr;
};

}  // namespace tenvora
