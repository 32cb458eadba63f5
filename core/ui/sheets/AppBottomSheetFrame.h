#pragma once
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

class QScrollArea;

namespace tenvora {

class TextView;

// The header icon of a sheet: its glyph, and optionally its size and colour.
struct SheetIcon {
  UiIcon icon{};
  std::optional<int> size{};
  std::optional<QColor> color{};
};

// The standard frame of every bottom sheet: rounded top, a drag handle or a titled header, a
// close button, and the caller's content scrolling beneath. A part the content must keep in view (a
// summary above it, the row of its primary button below it) stays outside the scrolling part.
class AppBottomSheetFrame : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString titleKey{};  // a key or a text function; empty: the handle header
    QWidget* content = nullptr;  // the frame takes ownership
    QWidget* top = nullptr;      // kept in view above the content; the frame takes ownership
    QWidget* foot = nullptr;     // kept in view at the foot; the frame takes ownership
    std::function<void()> onClose{};
    std::optional<SheetIcon> headerIcon{};
    bool showDivider = false;
  };

  explicit AppBottomSheetFrame(Options options, QWidget* parent = nullptr);

  QWidget* header() const { return header_; }
  QWidget* closeButton() const { return closeButton_; }
  QScrollArea* scrollArea() const { return scroll_; }
  TextView* titleView() const { return title_; }
  IconView* headerIconView() const { return headerIcon_; }
  bool hasDivider() const { return divider_ != nullptr; }
  bool hasDragHandle() const { return handle_ != nullptr; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
  QWidget* header_ = nullptr;
  QWidget* handle_ = nullptr;
  QWidget* closeButton_ = nullptr;
  TextView* title_ = nullptr;
  IconView* headerIcon_ = nullptr;
  QWidget* divider_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace tenvora
