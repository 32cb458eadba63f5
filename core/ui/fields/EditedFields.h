#pragma once
#include <QMetaObject>
#include <QString>

#include <set>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tenvora {

class TextController;

// The fields of a form that the user changed since the form last took loaded data. Data that a
// background reload brings refills only the untouched fields; an edited field keeps what the user
// typed until save or cancel clears the set. When a kept field differs from what arrived, the form
// has newer data waiting (`takeNewerData`), which it tells the user with `showNewerDataKept`.
class EditedFields {
 public:
  EditedFields() = default;
  EditedFields(const EditedFields&) = delete;
  EditedFields& operator=(const EditedFields&) = delete;
  ~EditedFields();

  // Follows a text field: every change that is not a fill is the user's edit.
  void track(const std::string& key, TextController& field);
  // A field without a text controller (a date, a choice, a picked file) that the user changed.
  void markEdited(const std::string& key) { edited_.insert(key); }
  bool isEdited(const std::string& key) const { return edited_.count(key) > 0; }
  bool any() const { return !edited_.empty(); }
  // After save, cancel or a reset: the form follows loaded data again.
  void clear() {
    edited_.clear();
    newer_ = false;
  }

  // Loaded text for a field: set when untouched, kept (and noted when different) when edited.
  void fill(const std::string& key, TextController& field, const QString& loaded);
  // The same for a plain value; answers whether it was taken.
  template <class T>
  bool fill(const std::string& key, T& value, const T& loaded) {
    if (isEdited(key)) {
      if (!(value == loaded)) newer_ = true;
      return false;
    }
    value = loaded;
    return true;
  }
  // Whether a kept field differed from the data that arrived since the last call.
  bool takeNewerData() { return std::exchange(newer_, false); }

 private:
  std::set<std::string> edited_;
  std::vector<QMetaObject::Connection> connections_;
  bool filling_ = false;
  bool newer_ = false;
};

// The flash message of a form that kept the user's edits over newer data.
void showNewerDataKept(QWidget* context);

}  // namespace tenvora
