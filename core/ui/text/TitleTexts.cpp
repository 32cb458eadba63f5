#include "core/ui/text/TitleTexts.h"

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
// Sizes holds only the value the screens use; medium is the second size of the scale
// (small, medium, large), so it takes the medium body style.
TextRole bodyRole(Sizes size) {
  switch (size) {
    case Sizes::medium: return TextRole::bodyMedium;
  }
  return TextRole::bodyLarge;
}
}  // namespace

BoldTitleText::BoldTitleText(const QString& text, QWidget* parent)
    : TextView(text, textFont(TextRole::headlineMedium, 700), [] { return theme().onSurface; }, parent) {
  setWordWrap(true);
}

SizedBodyText::SizedBodyText(const QString& text, Sizes size, QWidget* parent)
    : TextView(text, textFont(bodyRole(size)), [] { return theme().onSurface; }, parent) {
  setWordWrap(true);
}

}  // namespace tenvora
