#pragma once
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/router/PageTransition.h"

namespace tenvora {

// The router's pages, bottom to top. Only the topmost page is shown; covered pages stay alive.
// A page enters with its transition and leaves with the same animation run backwards; while a
// transition plays, pictures of the pages are drawn over the stack.
class PageStack : public QWidget {
 public:
  struct Entry {
    QPointer<QWidget> page;
    std::string location;  // with its query
    std::string path;
    TransitionType transition = TransitionType::none;
  };

  explicit PageStack(QWidget* parent = nullptr);
  ~PageStack() override;

  const std::vector<Entry>& entries() const { return entries_; }
  QWidget* top() const { return entries_.empty() ? nullptr : entries_.back().page.data(); }

  void push(Entry entry);
  // The new page enters over the current top; every earlier page is removed.
  void replaceAll(Entry entry);
  // The new page enters over the current top, which is removed.
  void replaceTop(Entry entry);
  // The top page leaves; false when only one page is left.
  bool pop();

  QVariantAnimation* transition() { return &animation_; }
  bool transitioning() const { return animation_.state() == QAbstractAnimation::Running; }
  // Ends a running transition at once.
  void settle();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  class Overlay;
  void enter(QWidget* below, std::vector<QPointer<QWidget>> removeAfter);
  void finishTransition();
  void showOnlyTop();

  std::vector<Entry> entries_;
  QVariantAnimation animation_;
  Overlay* overlay_ = nullptr;
  TransitionType playing_ = TransitionType::none;
  QPixmap enteringPicture_, belowPicture_;
  std::vector<QPointer<QWidget>> removeAfter_;  // deleted when the transition ends
  QPointer<QWidget> focusedTop_;  // the top page that was last given the focus
  bool popping_ = false;
};

}  // namespace tenvora
