#pragma once
#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

#include "core/foundation/DateTime.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

class CraftedDatePicker;

// The date editor of a field: the form's date, its check and the form's change notice.
struct TitledDateEditor {
  std::optional<DateTime> initialValue{};
  std::function<std::optional<QString>(const std::optional<DateTime>&)> validator{};
  std::function<void(const DateTime&)> onChanged{};
};

// A text editor is given by its options (the field builds its plain single-line copy and takes the
// unit from suffixText); a date editor by TitledDateEditor; any other editor as a widget.
using TitledEditor = std::variant<CraftedTextField::Options, TitledDateEditor, QWidget*>;

// One labelled value of a detail form that opens its editor below itself on a tap. At most one
// field of the whole application is open at a time.
class TitledValueField : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString title;
    UiString description{};
    QString value;
    UiIcon icon;
    TitledEditor editor = static_cast<QWidget*>(nullptr);
    bool isEditing = false;
    std::function<void(bool)> onEditingChanged{};
    bool showDivider = true;
    bool asCard = false;
    std::optional<QColor> cardColor{};  // none: panelFillColor
    QMargins margin{8, 4, 8, 4};
    CornerRadii borderRadius = CornerRadii::all(12);
    QMargins editorPadding{8, 0, 8, 4};
  };

  explicit TitledValueField(Options options, QWidget* parent = nullptr);
  ~TitledValueField() override;

  // The owner's new inputs.
  void setValue(const QString& value);
  void setEditing(bool editing);
  void setEditor(TitledEditor editor);

  void tap();
  bool isEditing() const { return isEditing_; }
  QString shownValue() const;
  const std::optional<QString>& unit() const { return unit_; }
  QWidget* editorView() const { return editor_; }
  CraftedDatePicker* datePicker() const { return datePicker_; }
  // The date editor's pick, as the picker reports it.
  void datePicked(const DateTime& date);

  // The fields in edit mode now.
  static std::vector<TitledValueField*> editingFields();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void buildEditor();
  void refresh();
  void listEditing(bool editing);
  void checkDate();

  Options o_;
  bool isEditing_;
  QString valueText_;
  std::optional<QString> unit_;
  QWidget* header_ = nullptr;
  QWidget* iconBox_ = nullptr;
  class TextView* title_ = nullptr;
  QWidget* infoMark_ = nullptr;
  class TextView* chip_ = nullptr;
  QWidget* editorArea_ = nullptr;
  QWidget* editor_ = nullptr;
  CraftedDatePicker* datePicker_ = nullptr;
  class TextView* dateError_ = nullptr;
  std::optional<DateTime> dateValue_;
};

}  // namespace tenvora
