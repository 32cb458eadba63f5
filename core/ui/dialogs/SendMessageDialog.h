#pragma once
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

class QPlainTextEdit;

namespace tenvora {

class CraftedButton;
class TextController;

// A dialog to edit a message before it is sent: its text field takes the focus on opening; Send
// closes it and then hands over the text without surrounding blanks; Cancel only closes it.
class SendMessageDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiString title{};
    TextController* controller = nullptr;  // the initial message; stays the caller's
    UiString hint{};
    QString sendLabel = QStringLiteral("Send");
    QString cancelLabel = QStringLiteral("Cancel");
    UiIcon icon = icons::message();
    int maxLines = 4;
    std::function<void(const QString&)> onSend{};
  };

  explicit SendMessageDialog(Options options, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return editor_; }
  CraftedButton* sendButton() const { return send_; }
  CraftedButton* cancelButton() const { return cancel_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
  QPlainTextEdit* editor_ = nullptr;
  CraftedButton* send_ = nullptr;
  CraftedButton* cancel_ = nullptr;
};

}  // namespace tenvora
