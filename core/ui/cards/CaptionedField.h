#pragma once
#include <QWidget>

namespace tenvora {

class TextView;

// A caption over its field, the field stretched to the width.
class CaptionedField : public QWidget {
  Q_OBJECT
 public:
  CaptionedField(const QString& caption, QWidget* child, QWidget* parent = nullptr);
  TextView* captionView() const { return caption_; }

 private:
  TextView* caption_;
};

}  // namespace tenvora
