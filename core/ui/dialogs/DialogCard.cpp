/*
 * Lays out and paints the frame that the dialogs share. A dialog calls buildDialogLayout once in
 * its constructor to get the header and the places for its own content, and paintDialogCard from
 * its paintEvent to draw the card behind them. Both count on the same shadow room around the card.
 * The small widgets here ask for their colours at each paint and repaint when the theme reports a
 * change.
 */
#include "core/ui/dialogs/DialogCard.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
constexpr qreal kCardRadius = 24;
constexpr qreal kBandHeight = 6;
const SoftShadow kCardShadow{withOpacity(Qt::black, 0.12), 8, 24};
}  // namespace

void paintDialogCard(QPainter& p, const QRectF& card, const QList<QColor>& bandColors) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedPath(card, CornerRadii::all(kCardRadius));
  paintSoftShadow(p, shape, kCardShadow);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(cardSurfaceColor(), theme().dark ? 0.90 : 0.98));
  p.drawPath(shape);
  // The shadow is drawn before this clip because it lies outside the card; the band comes after
  // it, so the card's rounded corners cut its ends.
  p.setClipPath(shape);
  QLinearGradient band(card.topLeft(), card.topRight());
  // Colours are spread evenly: three land at 0, 0.5 and 1. A single one is put at 0, as i / (size
  // - 1) would divide by zero. An empty list would leave Qt's default gradient from black to
  // white.
  for (int i = 0; i < bandColors.size(); ++i)
    band.setColorAt(bandColors.size() == 1 ? 0 : qreal(i) / (bandColors.size() - 1), bandColors[i]);
  p.setBrush(band);
  p.drawPath(roundedPath(QRectF(card.left(), card.top(), card.width(), kBandHeight), CornerRadii::top(18)));
  p.restore();
}

AccentIconCircle::AccentIconCircle(UiIcon icon, std::function<QColor()> accent, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), accent_(std::move(accent)) {
  setFixedSize(42, 42);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void AccentIconCircle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(accent_(), 0.12));
  p.drawEllipse(QRectF(rect()));
  // 22 plus 10 on each side fills the fixed 42, so the icon is centred.
  paintIcon(p, QRectF(10, 10, 22, 22), icon_, accent_());
}

HairlineDivider::HairlineDivider(QWidget* parent, qreal opacity) : QWidget(parent), opacity_(opacity) {
  setFixedHeight(1);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void HairlineDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), withOpacity(theme().onSurface, opacity_));
}

DialogLayout buildDialogLayout(QWidget* dialog, UiIcon icon, std::function<QColor()> accent, int iconGap) {
  dialog->setAttribute(Qt::WA_TranslucentBackground);
  dialog->setMaximumWidth(kDialogMaxWidth + 2 * kDialogShadowRoom);
  // This installs the dialog's layout, so the dialog must not have one yet.
  auto* column = new QVBoxLayout(dialog);
  // The extra 6 on top equals kBandHeight, so the header starts below the band; the two must
  // change together.
  column->setContentsMargins(kDialogShadowRoom, kDialogShadowRoom + 6, kDialogShadowRoom, kDialogShadowRoom);
  column->setSpacing(0);

  auto* header = new QWidget(dialog);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 18, 20, 18);
  row->setSpacing(iconGap);
  // Top alignment keeps the circle beside the title when the texts grow taller.
  row->addWidget(new AccentIconCircle(icon, std::move(accent), header), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  auto* title = new TextView(QString(), appFont(18, 700), [] { return theme().onSurface; }, header);
  title->setLetterSpacing(-0.3);
  title->setWordWrap(true);
  texts->addWidget(title);
  row->addLayout(texts, 1);
  column->addWidget(header);
  column->addWidget(new HairlineDivider(dialog));
  return {column, header, texts, title};
}

}  // namespace tenvora
