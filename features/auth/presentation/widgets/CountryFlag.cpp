/*
 * Shows a country code as a flag glyph or, failing that, as text. The constructor turns the code
 * into its emoji once; each paint then chooses between the two through drawsPicture(), inside the
 * same rounded clip.
 */
#include "features/auth/presentation/widgets/CountryFlag.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

constexpr auto kEmojiFamily = "Noto Color Emoji";

}  // namespace

// The font list is searched on the first call only, so a font added later is not noticed while the
// program runs.
bool emojiFlagsAvailable() {
  static const bool available = QFontDatabase::families().contains(QString::fromLatin1(kEmojiFamily));
  return available;
}

// Each letter is offset from the indicator for A: "de" becomes U+1F1E9 U+1F1EA. One character
// outside A-Z empties the whole result.
QString flagEmoji(const QString& code) {
  if (code.size() != 2) return {};
  QString out;
  for (QChar c : code.toUpper()) {
    if (c < u'A' || c > u'Z') return {};
    const char32_t indicator = 0x1F1E6 + (c.unicode() - u'A');
    out += QString::fromUcs4(&indicator, 1);
  }
  return out;
}

CountryFlagView::CountryFlagView(QString code, int height, int width, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), flag_(flagEmoji(code_)) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_TranslucentBackground);
}

bool CountryFlagView::drawsPicture() const { return emojiFlagsAvailable() && !flag_.isEmpty(); }

void CountryFlagView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 4, 4);
  p.setClipPath(clip);
  if (drawsPicture()) {
    // The emoji's glyph is drawn large and scaled so the flag fills the box.
    QFont font(QString::fromLatin1(kEmojiFamily));
    font.setPixelSize(109);
    const QFontMetricsF metrics(font);
    QRectF glyph = metrics.tightBoundingRect(flag_);
    // An empty ink rectangle would make the scale below divide by zero, so the font's own metrics
    // stand in.
    if (glyph.isEmpty()) glyph = QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(flag_), metrics.height());
    p.save();
    // Width and height scale separately, so the flag is stretched to the box instead of keeping
    // its proportions.
    p.scale(width() / glyph.width(), height() / glyph.height());
    p.setFont(font);
    // Shifts the glyph so that its ink, not its baseline origin, starts at the top left corner.
    p.drawText(QPointF(-glyph.left(), -glyph.top()), flag_);
    p.restore();
    return;
  }
  p.fillRect(rect(), chipSurfaceColor());
  p.setPen(withOpacity(theme().onSurface, 0.8));
  p.setFont(appFont(std::max(8, height() / 2), 700));
  p.drawText(rect(), Qt::AlignCenter, code_);
}

QWidget* countryFlag(const QString& code, int height, int width, QWidget* parent) {
  return new CountryFlagView(code, height, width, parent);
}

QWidget* smallCountryFlag(const QString& code, QWidget* parent) { return countryFlag(code, 18, 24, parent); }

}  // namespace tenvora
