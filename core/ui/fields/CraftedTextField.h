#pragma once
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/fields/TextController.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

class QLineEdit;
class QValidator;

namespace tenvora {

class SmallSpinner;
class TextView;
class FieldUnitOverlay;

// The one single-line text input of the forms: prefix icon, suffix view, an optional unit drawn
// inside the field, a loading state and validation. The text lives in the caller's controller.
class CraftedTextField : public QWidget {
  Q_OBJECT
 public:
  // Returns an error message, or nothing when the text is valid.
  using Validator = std::function<std::optional<QString>(const QString&)>;

  struct Options {
    TextController* controller = nullptr;  // required; stays the caller's
    UiString hint{};
    UiString label{};
    UiIcon prefixIcon{};
    QWidget* prefix = nullptr;  // used when there is no prefixIcon; the field takes ownership
    QWidget* suffix = nullptr;  // e.g. a visibility toggle; the field takes ownership
    UiString suffixText{};      // a unit such as "sqm", drawn inside the field
    bool isLoading = false;
    bool enabled = true;
    bool obscureText = false;
    Qt::InputMethodHints keyboardType = Qt::ImhNone;
    QValidator* inputFormatter = nullptr;  // filters each edit; the field takes ownership
    Validator validator{};
    std::function<void(const QString&)> onChanged{};
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<QColor> textColor{};  // default on-surface at 80 %
    qreal fontSize = 14;
    int fontWeight = 600;
    QMargins contentPadding{12, 12, 12, 12};
  };

  explicit CraftedTextField(Options options, QWidget* parent = nullptr);
  ~CraftedTextField() override;

  // Moves the listener to another controller and re-reads whether it holds text.
  void setController(TextController* controller);
  TextController* controller() const { return controller_; }
  void setLoading(bool loading);
  void setFieldEnabled(bool enabled);

  // Runs the validator; shows its message under the field. True when valid.
  bool validate();
  QString errorText() const;

  bool hasText() const { return hasText_; }
  // The label stands above the field (it holds text or the focus) rather than inside it.
  bool labelFloats() const;
  TextView* floatingLabel() const { return floatingLabel_; }
  bool isLoading() const { return o_.isLoading; }
  // What the unit overlay shows at the moment.
  bool unitShown() const;
  bool overlayHintShown() const;
  // How often the overlay was redrawn because hasText flipped.
  int hasTextFlips() const { return hasTextFlips_; }
  QLineEdit* lineEdit() const { return edit_; }
  SmallSpinner* spinner() const { return spinner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class FieldUnitOverlay;
  void onControllerText(const QString& text);
  void applyStyle();
  void layoutChildren();
  void updateFloatingLabel();
  bool hasPrefix() const { return prefixView_ != nullptr; }
  bool hasSuffixPart() const { return o_.isLoading || o_.suffix; }

  Options o_;
  QPointer<TextController> controller_;
  QMetaObject::Connection controllerConnection_;
  QWidget* fieldBox_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QWidget* prefixView_ = nullptr;
  SmallSpinner* spinner_ = nullptr;
  FieldUnitOverlay* overlay_ = nullptr;
  TextView* error_ = nullptr;
  TextView* floatingLabel_ = nullptr;
  bool hasText_ = false;
  int hasTextFlips_ = 0;
};

// Runs every field's rule and shows each message (a form shows all its faults at once); true when all pass.
bool validateFields(const QList<CraftedTextField*>& fields);

}  // namespace tenvora
