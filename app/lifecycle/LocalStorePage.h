#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/data/schema/LocalStoreProblem.h"

namespace tenvora {

class Clock;
class CraftedButton;
class TextView;

// Shown instead of the application when the local store cannot be opened as it is: what happened, the file's
// path, and the two ways on. "Move it aside and start fresh" renames the file (never deletes it) and, once no
// problem is left, hands over to the normal start-up; "Quit" ends the process. For a product folder that
// cannot be used only "Quit" is offered.
class LocalStorePage : public QWidget {
 public:
  struct Actions {
    std::function<void()> ready;  // the store can be opened now: start the application
    std::function<void()> quit;
  };

  // The page for the store's first problem, or none when there is no problem.
  static std::unique_ptr<LocalStorePage> forCurrentStore(std::shared_ptr<Clock> clock, Actions actions);
  LocalStorePage(LocalStoreProblem problem, std::shared_ptr<Clock> clock, Actions actions, QWidget* parent = nullptr);

  const LocalStoreProblem& problem() const { return problem_; }
  CraftedButton* moveAsideButton() const { return moveAside_; }
  CraftedButton* quitButton() const { return quit_; }
  TextView* messageView() const { return message_; }
  TextView* detailView() const { return detail_; }
  TextView* failureView() const { return failure_; }

  void moveAside();

 private:
  void present(const LocalStoreProblem& problem);

  LocalStoreProblem problem_;
  std::shared_ptr<Clock> clock_;
  Actions actions_;
  TextView* message_ = nullptr;
  TextView* detail_ = nullptr;
  TextView* unsent_ = nullptr;
  TextView* help_ = nullptr;
  TextView* failure_ = nullptr;
  CraftedButton* moveAside_ = nullptr;
  CraftedButton* quit_ = nullptr;
};

}  // namespace tenvora
