/*
 * Cleans input by rewriting it in place during validation, so unwanted characters vanish instead
 * of blocking the edit.
 */
#include "features/auth/presentation/widgets/InputFilters.h"

namespace tenvora {

bool CharacterFilter::keeps(QChar c) const {
  switch (kind_) {
    case Kind::noWhitespace:
      return !c.isSpace();
    case Kind::digitsOnly:
      return c >= u'0' && c <= u'9';
  }
  return true;
}

QValidator::State CharacterFilter::validate(QString& input, int& pos) const {
  QString kept;
  kept.reserve(input.size());
  int newPos = 0;
  for (int i = 0; i < input.size(); ++i) {
    if (!keeps(input[i])) continue;
    if (maxLength_ > 0 && kept.size() >= maxLength_) break;
    kept.append(input[i]);
    // The cursor lands after the kept characters that preceded it: for digits, "1a2" with the
    // cursor at 3 becomes "12" with it at 2.
    if (i < pos) newPos = int(kept.size());
  }
  input = kept;
  pos = newPos;
  return Acceptable;
}

}  // namespace tenvora
