#pragma once
#include <QRegularExpression>

#include "core/calendar/format/EditValue.h"

namespace tenvora {

// Keeps only the leading match of a pattern in what was typed ("^\d+\.?\d{0,2}": digits, an optional point,
// at most two decimals); nothing matching leaves the field empty.
class LeadingMatchInputFormatter final : public TextInputFormatter {
 public:
  explicit LeadingMatchInputFormatter(const QString& pattern);
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
  QString filter(const QString& text) const;

 private:
  QRegularExpression pattern_;
};

// Keeps the digits 0-9 of what was typed, wherever they stand.
class AsciiDigitsInputFormatter final : public TextInputFormatter {
 public:
  EditValue formatEditUpdate(const EditValue& oldValue, const EditValue& newValue) const override;
};

}  // namespace tenvora
