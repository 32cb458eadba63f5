#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/text/UiString.h"
#include "features/auth/domain/UserEntity.h"
#include "features/property/domain/PropertyModel.h"

class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace tenvora {

class CraftedButton;
class IconView;
class PropertyAccessTree;
class PropertyBloc;
class SyncBloc;
class TeamAccessBloc;
class TextView;
class UserSession;

// The page's waits after a sync or a refresh ends, and before the "syncing" toast.
struct UserAccessTimings {
  std::chrono::milliseconds syncingToast{200};
  std::chrono::milliseconds settle{500};
  std::chrono::milliseconds result{200};
};

// One member's permissions: the property-access tree and Send, which backs the queued grants up.
class UserAccessPage : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UserEntity member;
    std::shared_ptr<TeamAccessBloc> teamAccess;  // the page's own, so another load cannot replace this set
    std::shared_ptr<PropertyBloc> propertyBloc;
    std::shared_ptr<SyncBloc> syncBloc;
    std::shared_ptr<UserSession> session;
  };

  explicit UserAccessPage(Options options, QWidget* parent = nullptr);
  ~UserAccessPage() override;

  // Tests shorten the waits (no test waits real time).
  static void setTimings(UserAccessTimings timings);
  static UserAccessTimings timings();

  // The Send button: confirmation, then a sync.
  void backup();
  void toggleExpandAll();

  bool syncInProgress() const { return syncInProgress_; }
  bool allExpanded() const { return allExpanded_; }
  PropertyAccessTree* tree() const { return tree_; }
  CraftedButton* sendButton() const { return send_; }
  // The expand control's icon turns half a turn while everything is expanded.
  IconView* expandIcon() const { return expandIcon_; }
  QVariantAnimation* expandIconTurn() { return &expandTurn_; }
  TextView* messageView() const { return message_; }
  const std::shared_ptr<TeamAccessBloc>& teamAccess() const { return o_.teamAccess; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void setSyncInProgress(bool on);
  void onPropertyState();
  void showMessage(UiString text);
  void later(std::chrono::milliseconds delay, std::function<void()> step);
  void endBusyThen(std::function<void()> step);
  void reloadAccess();

  Options o_;
  bool syncInProgress_ = false;
  ToastHandle toast_;  // the page's own busy toast
  bool allExpanded_ = false;
  QProgressBar* progress_ = nullptr;
  CraftedButton* send_ = nullptr;
  CraftedButton* expand_ = nullptr;
  IconView* expandIcon_ = nullptr;
  QVariantAnimation expandTurn_;
  QStackedLayout* content_ = nullptr;
  QWidget* loading_ = nullptr;
  TextView* message_ = nullptr;
  PropertyAccessTree* tree_ = nullptr;
  std::vector<PropertyModel> shownProperties_;
  Subscription accessStates_, propertyStates_, syncStates_;
};

}  // namespace tenvora
