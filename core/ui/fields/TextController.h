#pragma once
#include <QObject>
#include <QString>

namespace tenvora {

// The edited text of a field, owned by the screen so the text outlives a field and can be read,
// set or swapped independently of it.
class TextController : public QObject {
  Q_OBJECT
 public:
  explicit TextController(QString text = {}, QObject* parent = nullptr) : QObject(parent), text_(std::move(text)) {}
  const QString& text() const { return text_; }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    Q_EMIT textChanged(text_);
  }
  void clear() { setText({}); }

 Q_SIGNALS:
  void textChanged(const QString& text);

 private:
  QString text_;
};

}  // namespace tenvora
