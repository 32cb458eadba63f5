#pragma once
#include <functional>
#include <map>

#include "core/ui/navigation/NavigationService.h"

namespace tenvora {

// The home shell's current page position and its change listeners; what NavigationService jumps.
class TabController final : public BottomNavController {
 public:
  static constexpr int kPositions = 5;

  explicit TabController(int index) : index_(index) {}

  int currentIndex() const override { return index_; }
  VoidResult jumpToTab(int index) override {
    if (index < 0 || index >= kPositions) return Failure::server("tab index out of range: " + std::to_string(index));
    jumpTo(index);
    return {};
  }
  // Listeners run on every change of the index.
  void jumpTo(int index) {
    if (index == index_) return;
    index_ = index;
    auto snapshot = listeners_;
    for (auto& [id, fn] : snapshot) fn(index_);
  }
  int addListener(std::function<void(int)> listener) {
    listeners_.emplace(++nextId_, std::move(listener));
    return nextId_;
  }
  void removeListener(int id) { listeners_.erase(id); }

 private:
  int index_;
  std::map<int, std::function<void(int)>> listeners_;
  int nextId_ = 0;
};

}  // namespace tenvora
