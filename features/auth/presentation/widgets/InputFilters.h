#pragma once
#include <QValidator>

namespace tenvora {

// Drops every character the filter refuses from an edit, as typed or pasted, keeping the rest and
// at most maxLength characters (0: no limit).
class CharacterFilter : public QValidator {
  Q_OBJECT
 public:
  enum class Kind { noWhitespace, digitsOnly };
  explicit CharacterFilter(Kind kind, int maxLength = 0, QObject* parent = nullptr)
      : QValidator(parent), kind_(kind), maxLength_(maxLength) {}
  State validate(QString& input, int& pos) const override;

 private:
  bool keeps(QChar c) const;
  Kind kind_;
  int maxLength_;
};

}  // namespace tenvora
