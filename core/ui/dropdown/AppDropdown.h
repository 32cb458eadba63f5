#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "core/ui/dropdown/AppDropdownBase.h"

namespace tenvora {

// The one selector of the screens, over any kind of item with ==. It keeps its own selected value
// to animate changes and reports each user pick; the caller's new value is taken by setValue.
template <class T>
class AppDropdown : public AppDropdownBase {
 public:
  using Entry = std::optional<T>;
  // The row of one entry; the component passes the flag off and a tap callback that does nothing.
  using ItemBuilder = std::function<QWidget*(const Entry&, bool selected, std::function<void()> onTap)>;

  struct Options {
    std::vector<T> items{};
    Entry value{};
    std::function<void(const Entry&)> onChanged{};
    ItemBuilder itemBuilder{};
    std::function<QWidget*(const Entry&)> selectedBuilder{};
    bool useSelectedBuilder = false;
    bool allowNone = false;
    DropdownLook look{};
  };

  explicit AppDropdown(Options options, QWidget* parent = nullptr)
      : AppDropdownBase(options.look, parent), o_(std::move(options)), selected_(o_.value) {
    setAnimatesContent(o_.useSelectedBuilder && o_.selectedBuilder);
    rebuildClosedContent();
    startFadeIn();
  }

  const Entry& selected() const { return selected_; }
  std::vector<Entry> entries() const { return dropdownEntries(style(), o_.items, selected_, o_.allowNone); }

  // The caller rebuilt the selector: a value that differs from its previous one is switched to.
  void setValue(const Entry& value) {
    if (value == o_.value) return;
    o_.value = value;
    switchTo(value);
  }
  void setItems(std::vector<T> items) { o_.items = std::move(items); }

  // The user picks an entry of the open list (by its place in entries()).
  void pick(const Entry& entry) {
    if (entry == selected_) return;
    if (o_.onChanged) o_.onChanged(entry);
    switchTo(entry);
  }

 protected:
  int entryCount() const override { return int(entries().size()); }
  QString entryCaption(int index) const override { return itemCaption(entries().at(index)); }
  bool entryMatches(int index, const QString& query) const override {
    return matchesSearch(entries().at(index), query);
  }
  bool entryIsSelected(int index) const override { return selected_ && entries().at(index) == selected_; }
  QWidget* buildEntryRow(int index) override {
    return o_.itemBuilder ? o_.itemBuilder(entries().at(index), false, [] {}) : nullptr;
  }
  QWidget* buildClosedContent() override {
    if (o_.useSelectedBuilder && o_.selectedBuilder) return o_.selectedBuilder(selected_);
    if (!selected_ || !o_.itemBuilder) return nullptr;
    return o_.itemBuilder(selected_, false, [] {});
  }
  QStringList normalCaptions() const override {
    QStringList out;
    for (const Entry& e : normalDropdownEntries(o_.items, selected_, o_.allowNone)) out << itemCaption(e);
    return out;
  }
  void pickEntry(int index) override { pick(entries().at(index)); }

 private:
  void switchTo(const Entry& value) {
    beginChange([this, value] {
      selected_ = value;
      rebuildClosedContent();
    });
  }

  Options o_;
  Entry selected_;
};

}  // namespace tenvora
