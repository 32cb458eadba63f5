/*
 * Draws and lays out the building blocks of the export sheets: tappable tiles, section headings
 * and the panel that stacks them. A sheet builder creates a panel, fills it through add() from top
 * to bottom, and gives each tile a callback that a left-button release triggers. Colours come from
 * the current theme during painting, or through callbacks handed to the text views.
 */
#include "features/reports/presentation/ExportSheetParts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

// Paints an icon centred in a fixed square on a rounded, faint wash of the theme's primary colour.
class TintedIcon : public QWidget {
 public:
  TintedIcon(UiIcon icon, int box, int size, QWidget* parent = nullptr) : QWidget(parent), icon_(std::move(icon)), size_(size) {
    setFixedSize(box, box);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = theme().primary;
    tint.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(rect(), 8, 8);
    // Centres the icon in the box: a 24 icon in a 44 box gets an inset of (44 - 24) / 2 = 10 on
    // each side, a 20 icon in a 32 box gets 6.
    const qreal inset = (width() - size_) / 2.0;
    paintIcon(p, QRectF(inset, inset, size_, size_), icon_, theme().primary, layoutDirection());
  }

 private:
  UiIcon icon_;
  int size_;
};

}  // namespace

ReportExportTile::ReportExportTile(UiIcon icon, QString title, QString subtitle, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the tile when the pointer enters or leaves; paintEvent depends on it to
  // switch its fill.
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  // Aligned to the top so that the icon stays beside the title when wrapped text makes the tile
  // taller.
  row->addWidget(new TintedIcon(std::move(icon), 44, 24), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Reads the member, since the title parameter was already moved from in the initialiser list.
  auto* titleView = new TextView(title_, appFont(16, 600), [] { return theme().onSurface; });
  titleView->setWordWrap(true);
  texts->addWidget(titleView);
  if (!subtitle_.isEmpty()) {
    auto* sub = new TextView(subtitle_, appFont(14), [] { return theme().onSurfaceVariant; });
    sub->setWordWrap(true);
    texts->addWidget(sub);
  }
  row->addLayout(texts, 1);
}

void ReportExportTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = theme().onSurface;
  fill.setAlphaF(underMouse() ? 0.08 : 0.04);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(rect(), 12, 12);
}

void ReportExportTile::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the tile does nothing, so a press can be abandoned by dragging away before
  // letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

ExportSheetPanel::ExportSheetPanel(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(8, 8, 8, 8);
  layout_->setSpacing(8);
}

void ExportSheetPanel::add(QWidget* item) { layout_->addWidget(item); }
void ExportSheetPanel::addBottomSpace(int height) {
  if (height > 0) layout_->addSpacing(height);
}

void ExportSheetPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const QRectF r = rect();
  const qreal radius = 24;
  // Runs clockwise from the bottom left. Each top corner is a curve with the true corner as its
  // control point, here from 24 below the corner to 24 beside it; the bottom corners stay square.
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
  path.lineTo(r.right() - radius, r.top());
  path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
  path.lineTo(r.bottomRight());
  path.closeSubpath();
  p.fillPath(path, cardSurfaceColor());
}

QWidget* exportSectionRow(const UiIcon& icon, const QString& label) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->setSpacing(10);
  layout->addWidget(new TintedIcon(icon, 32, 20));
  layout->addWidget(new TextView(label, appFont(16, 600), [] { return theme().onSurface; }), 1);
  return row;
}

QWidget* exportSectionHeading(const QString& label) {
  auto* view = new TextView(label, appFont(16, 600), [] { return theme().onSurface; });
  view->setContentsMargins(12, 8, 0, 0);
  return view;
}

}  // namespace tenvora
