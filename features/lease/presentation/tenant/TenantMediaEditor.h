#pragma once
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tenvora {

class CraftedButton;
class CraftedThumbnail;

// The picture or identity-document editor of the tenant form: a preview of what was picked or is stored,
// a pick/change button and cancel (of a pick) or delete (of the stored file).
class TenantMediaEditor : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { picture, idDocument };
  enum class Preview { picked, stored, storedPdf, placeholder };

  struct Options {
    Kind kind = Kind::picture;
    std::optional<std::string> pickedBytes{};
    std::optional<std::string> storedValue{};  // the tenant's picture or document value
    bool storedRemoved = false;
    std::function<void()> onPick{};
    std::function<void()> onCancel{};
    std::function<void()> onDelete{};
  };

  explicit TenantMediaEditor(Options options, QWidget* parent = nullptr);

  Preview preview() const { return preview_; }
  CraftedButton* pickButton() const { return pick_; }
  CraftedButton* secondButton() const { return second_; }  // cancel or delete; null when not shown
  CraftedThumbnail* storedThumbnail() const { return stored_; }

 private:
  Options o_;
  Preview preview_ = Preview::placeholder;
  CraftedButton* pick_ = nullptr;
  CraftedButton* second_ = nullptr;
  CraftedThumbnail* stored_ = nullptr;
};

// "Selected", "Uploaded" or "Not Set" for a picture or document row.
QString mediaValueText(const std::optional<std::string>& pickedBytes, const std::optional<std::string>& storedValue,
                       bool storedRemoved);

}  // namespace tenvora
