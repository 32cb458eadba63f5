#pragma once
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/ui/dropdown/DropdownEntries.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/text/UiString.h"

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace tenvora {

// The look of the closed button and the open list.
struct DropdownLook {
  std::optional<UiString> hint{};
  std::optional<qreal> width{};
  bool autoWidth = false;
  qreal minWidth = 150;
  qreal maxWidth = 400;
  bool enabled = true;
  UiIcon icon{};  // null: the default expand icon
  UiIcon hintIcon{};
  std::optional<QColor> hintIconColor{};
  QMargins hintIconInset{8, 0, 0, 0};
  CornerRadii borderRadius = CornerRadii::all(16);
  std::optional<CornerRadii> buttonBorderRadius{};
  std::optional<QColor> borderColor{};
  std::optional<QColor> hintColor{};
  QString style = "normal";
};

// The selector's widget side, independent of the kind of item: closed button, open list with the
// optional search field, and the fade of a value change. AppDropdown<T> supplies the entries.
class FadeScaleEffect;

class AppDropdownBase : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kButtonHeight = 40;
  static constexpr int kRowHeight = 48;
  static constexpr int kListMaxHeight = 200;
  static constexpr int kChangeMs = 200;

  explicit AppDropdownBase(DropdownLook look, QWidget* parent = nullptr);
  ~AppDropdownBase() override;

  void open();
  void close();
  bool isOpen() const;
  DropdownStyle style() const { return dropdownStyleOf(look_.style); }
  const QString& searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  // Captions of the rows the open list shows now (the selected one is hidden).
  QStringList visibleCaptions() const;
  int listWidth() const;
  double changeProgress() const { return change_->currentValue().toDouble(); }
  void setEnabledSelector(bool enabled);
  QSize sizeHint() const override;

 protected:
  virtual int entryCount() const = 0;
  virtual QString entryCaption(int index) const = 0;
  virtual bool entryMatches(int index, const QString& query) const = 0;
  virtual bool entryIsSelected(int index) const = 0;
  virtual QWidget* buildEntryRow(int index) = 0;
  virtual QWidget* buildClosedContent() = 0;  // none: the hint
  virtual QStringList normalCaptions() const = 0;
  virtual void pickEntry(int index) = 0;

  // Fades the shown value out, runs `apply` (when still shown and not overtaken), fades back in.
  void beginChange(std::function<void()> apply);
  void rebuildClosedContent();
  void startFadeIn();
  // Only the selectedBuilder view fades; row views of the closed button do not.
  void setAnimatesContent(bool animates) { animatesContent_ = animates; }

  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void rebuildRows();
  void filterRows();
  QWidget* hintView();
  friend class DropdownRow;
  void rowPicked(int index);

  DropdownLook look_;
  QHBoxLayout* content_ = nullptr;
  QWidget* shown_ = nullptr;
  FadeScaleEffect* fade_ = nullptr;
  QVariantAnimation* change_;
  int changeGeneration_ = 0;
  QPointer<QFrame> popup_;
  // The list deletes itself when Qt closes it (a click outside, Escape): its parts are held weakly.
  QPointer<QLineEdit> search_;
  QVBoxLayout* rows_ = nullptr;
  std::vector<QPointer<QWidget>> rowWidgets_;
  QString searchText_;
  int searchHeight_ = 0;
  bool animatesContent_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace tenvora
