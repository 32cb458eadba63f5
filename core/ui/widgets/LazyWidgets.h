#pragma once
#include <QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tenvora {

// The widgets a lazy view has built, by key (a row, a tile, a header). Each fill names the keys near the view:
// a key already built keeps its widget, a new one is made, and what the fill did not name is dropped, so only
// what is near the view exists however many items there are.
template <class Key>
class LazyWidgets {
 public:
  // Called once per fill, with `near(key)` to be called for each key near the view, in any order.
  // `make` builds a new widget for a key (null: nothing there) and places it.
  template <class Fill>
  void refill(Fill&& fill, const std::function<QWidget*(const Key&)>& make) {
    std::map<Key, QWidget*> kept;
    fill([&](const Key& key) {
      if (kept.count(key)) return;
      if (auto it = built_.find(key); it != built_.end()) {
        kept.insert(*it);
        built_.erase(it);
      } else if (QWidget* widget = make(key)) {
        kept.emplace(key, widget);
      }
    });
    clear();
    built_ = std::move(kept);
  }

  // Drops every built widget.
  void clear() {
    for (auto& [key, widget] : built_) drop(widget);
    built_.clear();
  }
  // Drops the widget of one key, when there is one.
  void erase(const Key& key) {
    if (auto it = built_.find(key); it != built_.end()) {
      drop(it->second);
      built_.erase(it);
    }
  }
  // Takes a widget made outside a fill (a rebuild in place).
  void put(const Key& key, QWidget* widget) {
    erase(key);
    if (widget) built_[key] = widget;
  }
  // Renames keys in place: an item was inserted or removed before them.
  template <class Rename>
  void rekey(Rename&& rename) {
    std::map<Key, QWidget*> renamed;
    for (auto& [key, widget] : built_) renamed.emplace(rename(key), widget);
    built_ = std::move(renamed);
  }

  QWidget* at(const Key& key) const {
    const auto it = built_.find(key);
    return it == built_.end() ? nullptr : it->second;
  }
  bool has(const Key& key) const { return built_.count(key) != 0; }
  const std::map<Key, QWidget*>& all() const { return built_; }
  int size() const { return int(built_.size()); }
  bool empty() const { return built_.empty(); }

  std::vector<QWidget*> widgets() const {
    std::vector<QWidget*> out;
    out.reserve(built_.size());
    for (const auto& [key, widget] : built_) out.push_back(widget);
    return out;
  }
  std::vector<Key> keys() const {
    std::vector<Key> out;
    out.reserve(built_.size());
    for (const auto& [key, widget] : built_) out.push_back(key);
    return out;
  }

  // Hidden at once, deleted once the event loop is back: the widget may be the sender of what dropped it.
  static void drop(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
  }

 private:
  std::map<Key, QWidget*> built_;
};

}  // namespace tenvora
