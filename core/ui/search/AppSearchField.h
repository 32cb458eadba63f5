#pragma once
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/widgets/Shapes.h"
#include "core/ui/text/UiString.h"

class QLineEdit;
class QHBoxLayout;

namespace tenvora {

class TextController;
class RoundToggleButton;

// The rounded search bar of the lists: search glyph, the query, an optional filter toggle and a
// clear button while there is text. The query lives in the caller's controller.
class AppSearchField : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    TextController* controller = nullptr;  // required; stays the caller's
    UiString hint{};
    std::function<void(const QString&)> onChanged{};
    std::function<void(const QString&)> onSubmitted{};
    bool autofocus = false;
    bool showFilterToggle = false;
    bool filterActive = false;
    std::function<void(bool)> onFilterToggle{};
    QMargins padding{};
    CornerRadii borderRadius = CornerRadii::all(24);
    bool showBorder = false;
  };

  explicit AppSearchField(Options options, QWidget* parent = nullptr);
  ~AppSearchField() override;

  void setController(TextController* controller);
  void setFilterActive(bool active);
  bool clearShown() const;
  bool filterToggleShown() const;
  // The space to the right of the filter toggle: 4, or none while the clear button follows.
  int filterToggleRightSpace() const;
  void pressClear();
  void pressFilterToggle();
  QLineEdit* lineEdit() const { return edit_; }
  QSize sizeHint() const override { return {320, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onControllerText(const QString& text);
  void refresh();

  Options o_;
  QPointer<TextController> controller_;
  QMetaObject::Connection connection_;
  QLineEdit* edit_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  RoundToggleButton* filter_ = nullptr;
  RoundToggleButton* clear_ = nullptr;
  QWidget* filterRightSpace_ = nullptr;
};

}  // namespace tenvora
