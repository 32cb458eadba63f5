/*
 * Shows a lease as a fixed-height card of stacked layers on one surface: a picture, a terms panel
 * at the bottom, a blur veil for inactive inputs and round action buttons while a lease is open.
 * New inputs and text refreshes go through rebuild(), which replaces the layers, places them with
 * layoutLayers() and then asks for the rent text. That text arrives later and replaces its chip
 * alone, with a request counter to drop answers that belong to an earlier build. A click on the
 * card flips the edit flag it shares with its owner.
 */
#include "features/lease/presentation/tab/LeaseSummaryCard.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/cards/RoundedContainer.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/BackdropBlur.h"
#include "features/lease/domain/ContractDocuments.h"
#include "features/reports/presentation/ReportIcons.h"

namespace tenvora {

namespace {

// The surface is 320 high and the card adds the inset on both sides: 320 + 2 * 8 = 336.
constexpr int kPictureHeight = 320;
constexpr int kInset = 8;

// The terms panel's backdrop: the card colour fading upwards.
class TermsPanel : public QWidget {
 public:
  explicit TermsPanel(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from the bottom edge to the top, so stop 0 is the bottom. In a panel 100 high the
    // opacity is 0.6 at the bottom, 0.2 at y = 40 and nothing at the top.
    QLinearGradient g(QPointF(0, height()), QPointF(0, 0));
    const QColor c = cardSurfaceColor();
    const std::pair<qreal, qreal> stops[] = {{0, 0.6}, {0.4, 0.4}, {0.6, 0.2}, {0.8, 0.05}, {1.0, 0}};
    for (const auto& [at, opacity] : stops) g.setColorAt(at, withOpacity(c, opacity));
    QPainterPath path;
    path.addRoundedRect(rect(), 16, 16);
    p.fillPath(path, g);
  }
};

// A picture drawn from bytes, cover or contain fitted.
class BytesPicture : public QWidget {
 public:
  // Decoded once here, not at each paint. Bytes that cannot be decoded leave the image null, and
  // the widget then paints nothing.
  BytesPicture(const QByteArray& bytes, bool cover, QWidget* parent) : QWidget(parent), cover_(cover) {
    image_.loadFromData(bytes);
  }
  bool loaded() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400 x 400 picture in a 600 x 320 widget covers it at 600 x 600, starting at y = -140;
    // contained, it is 320 x 320 and starts at x = 140.
    const QSize scaled = image_.size().scaled(size(), cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 12, 12);
    // Rounds the corners and also cuts off what a covering picture has beyond the widget.
    p.setClipPath(clip);
    p.drawImage(target, image_);
  }

 private:
  QImage image_;
  bool cover_;
};

QWidget* centredIcon(const UiIcon& icon, int size, bool dimmed, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setAlignment(Qt::AlignCenter);
  // The colour is a function rather than a value, so it can be asked for again when the theme
  // changes.
  auto* view = new IconView(icon, size, [dimmed] { return withOpacity(placeholderIconColor(), dimmed ? 0.4 : 1.0); }, box);
  layout->addWidget(view, 0, Qt::AlignCenter);
  return box;
}

InfoChip* termChip(const UiIcon& icon, const char* label, const QString& value, QWidget* parent) {
  return new InfoChip({.icon = icon, .text = value, .label = UiString(label), .tabLayout = false}, parent);
}

TextView* text(const QString& value, TextRole role, int weight, std::function<QColor()> color, QWidget* parent) {
  auto* view = new TextView(value, textFont(role, weight), std::move(color), parent);
  view->setWordWrap(true);
  return view;
}

}  // namespace

// The edit flag is not owned and may be null; the card then ignores toggling.
LeaseSummaryCard::LeaseSummaryCard(LeaseSummaryInputs inputs, FlagNotifier* editFlag, LeaseTabDeps deps, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), editFlag_(editFlag), deps_(std::move(deps)) {
  setFixedHeight(kPictureHeight + 2 * kInset);
  // Made once and kept through every rebuild. It must exist before rebuild(), which uses it as the
  // parent of all layers.
  surface_ = new QWidget(this);
  rebuild();
  // Its dates, terms and actions are written in the language and calendar of the moment.
  onTextRefresh(this, [this] { rebuild(); });
}

LeaseSummaryCard::~LeaseSummaryCard() {
  // Asks a document read started by the preview or download to stop; those flows check for
  // themselves that the card is gone.
  if (reads_) reads_->cancel();
}

void LeaseSummaryCard::setInputs(LeaseSummaryInputs inputs) {
  // Equal inputs keep the current layers, which saves reading the document and asking for the rent
  // again.
  if (inputs == inputs_) return;
  inputs_ = std::move(inputs);
  rebuild();
}

void LeaseSummaryCard::toggleSection() {
  if (!editFlag_) return;
  editFlag_->value() ? editFlag_->lower() : editFlag_->raise();
}

void LeaseSummaryCard::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the card, so dragging out before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && inputs_.tapToggles()) toggleSection();
}

void LeaseSummaryCard::resizeEvent(QResizeEvent*) { layoutLayers(); }

void LeaseSummaryCard::rebuild() {
  // Hidden at once so old and new layers do not show together, but deleted later, because a
  // rebuild may be set off while one of these widgets is still handling an event.
  for (QWidget* old : {picture_, panel_, veil_, actions_}) {
    if (!old) continue;
    old->hide();
    old->deleteLater();
  }
  // The old chip goes with the old panel. Clearing the pointer keeps rebuildRentChip() from
  // touching it when the new content has no rent chip.
  rentChip_ = nullptr;
  picture_ = buildPicture(surface_);
  panel_ = new TermsPanel(surface_);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(12, 12, 12, 12);
  QWidget* content = buildTermsContent(panel_);
  panelLayout->addWidget(content);
  veil_ = nullptr;
  if (inputs_.inactive()) {
    // What lies behind the message is blurred and tinted; the message itself stays sharp above it.
    veil_ = new BackdropBlur({.blurRadius = 8,
                              .corners = CornerRadii::all(16),
                              .tint = [] { return withOpacity(theme().surface, 0.6); }},
                             surface_);
    // Clicks on the veil pass through to what lies beneath it.
    veil_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  actions_ = inputs_.hasOpenLease ? buildActions(surface_) : nullptr;
  // Children added to a parent that is already visible stay hidden until shown.
  for (QWidget* w : {picture_, panel_, veil_, actions_})
    if (w) w->show();
  // The veil was created after the panel and would cover it; this puts it between the picture and
  // the panel.
  if (veil_) veil_->stackUnder(panel_);
  if (actions_) actions_->raise();
  layoutLayers();
  // Comes last because the answer replaces the rent chip built above.
  requestRentText();
}

void LeaseSummaryCard::layoutLayers() {
  surface_->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
  const QRect area = surface_->rect();
  if (picture_) picture_->setGeometry(area);
  if (panel_) {
    // Wrapped text makes the panel's height depend on its width. When the layout gives no such
    // height, the size hint is used, and the result never exceeds the surface.
    const int h = std::min(area.height(), panel_->heightForWidth(area.width()) > 0
                                              ? panel_->heightForWidth(area.width())
                                              : panel_->sizeHint().height());
    // Anchored to the bottom: a panel 120 high on a surface of 320 starts at y = 200.
    panel_->setGeometry(0, area.height() - h, area.width(), h);
    if (veil_) veil_->setGeometry(panel_->geometry());
  }
  if (actions_) {
    const QSize s = actions_->sizeHint();
    const int bottom = panel_ ? panel_->geometry().top() : area.height();
    // Sits 8 above the panel and 8 from the right edge. With the panel at y = 200 and two buttons
    // making 40 + 8 + 40 = 88, the column starts at 104; the zero bound keeps it from leaving the
    // top when the panel is tall.
    actions_->setGeometry(area.width() - s.width() - 8, std::max(0, bottom - s.height() - 8), s.width(), s.height());
  }
}

QWidget* LeaseSummaryCard::buildPicture(QWidget* parent) { return documentPicture(inputs_, 150, parent); }

// The parameter hides the member of the same name, so the result depends on the arguments alone.
// Picked bytes come first, then the stored path, and without either an icon for the summary mode.
QWidget* LeaseSummaryCard::documentPicture(const LeaseSummaryInputs& inputs_, int iconSize, QWidget* parent) {
  const bool dimmed = inputs_.inactive();
  auto mode = [&inputs_] { return leaseSummaryModeOf(inputs_); };
  if (inputs_.pickedDocument) {
    const auto kind = contractDocumentKindOf(*inputs_.pickedDocument);
    if (isImageDocument(kind)) return new BytesPicture(*inputs_.pickedDocument, true, parent);
    // Picked content that is not an image gets the PDF icon, whatever its kind.
    return centredIcon(reportIcons::pdf(), iconSize, dimmed, parent);
  }
  if (inputs_.documentPath && !inputs_.documentPath->isEmpty()) {
    const QString& path = *inputs_.documentPath;
    // A local copy is told by its content, a remote one by its name.
    if (const auto local = localContractDocumentPath(path)) {
      QFile file(*local);
      // The first 8 bytes are enough to tell the kind, so a large file is not read just for that.
      // A file that fails to open gives an empty head.
      const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
      const auto kind = contractDocumentKindOf(head);
      if (isImageDocument(kind)) {
        // The check above moved the position past the head; without going back the picture would
        // lack its first bytes.
        file.seek(0);
        // An image over the size limit is not loaded and falls through to the plain file icon.
        if (file.size() <= kMaxContractDocumentBytes) return new BytesPicture(file.readAll(), true, parent);
      }
      return centredIcon(kind == ContractDocumentKind::pdf ? reportIcons::pdf() : reportIcons::file(), iconSize, dimmed,
                         parent);
    }
    if (inputs_.documentPathIsPdf()) return centredIcon(reportIcons::pdf(), iconSize, dimmed, parent);
    // Only https paths are handed to the thumbnail; other remote paths get the file icon.
    if (path.startsWith("https://")) {
      auto* box = new QWidget(parent);
      auto* layout = new QVBoxLayout(box);
      layout->setAlignment(Qt::AlignCenter);
      // An icon size of 150 gives a thumbnail of 150 * 5 / 3 = 250 with a placeholder icon of 75.
      // Multiplying first keeps the integer division from losing the fraction.
      layout->addWidget(CraftedThumbnail::box({.path = path,
                                               .fit = ImageFit::cover,
                                               .placeholder = new IconView(reportIcons::file(), iconSize / 2,
                                                                           [] { return placeholderIconColor(); })},
                                              iconSize * 5 / 3, box),
                        0, Qt::AlignCenter);
      return box;
    }
    return centredIcon(reportIcons::file(), iconSize, dimmed, parent);
  }
  switch (mode()) {
    case LeaseSummaryMode::noTenant: return centredIcon(icons::people(), iconSize, dimmed, parent);
    case LeaseSummaryMode::noUnit: return centredIcon({"room", true}, iconSize, dimmed, parent);
    default: return centredIcon(reportIcons::file(), iconSize, dimmed, parent);
  }
}

// The three modes without terms return early with a headline and an explanation, and leave
// rentChip_ null. Otherwise four chips are built and the rent chip is remembered for its later
// replacement.
QWidget* LeaseSummaryCard::buildTermsContent(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto onSurface = [] { return theme().onSurface; };
  auto hint = [] { return theme().hint; };
  const LeaseSummaryMode m = mode();
  if (m == LeaseSummaryMode::noUnit || m == LeaseSummaryMode::noTenant || m == LeaseSummaryMode::fillInLease) {
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    const bool fill = m == LeaseSummaryMode::fillInLease;
    row->addWidget(text(translate(fill ? "fillInLeaseData" : "createTenantFirst"), TextRole::titleMedium, 700, onSurface, box));
    if (!fill) {
      row->addWidget(new RoundedContainer({.text = UiString("required"),
                                           .backgroundColor = [] { return withOpacity(theme().error, 0.15); },
                                           .textColor = [] { return theme().error; }},
                                          box));
      if (m == LeaseSummaryMode::noUnit) row->addWidget(text(translate("fullStop"), TextRole::titleMedium, 700, onSurface, box));
    }
    row->addStretch();
    column->addLayout(row);
    auto* under = new QHBoxLayout();
    under->setSpacing(6);
    if (fill)
      under->addWidget(new RoundedContainer({.text = UiString("hint"),
                                             .backgroundColor = [] { return withOpacity(theme().primary, 0.15); },
                                             .textColor = [] { return theme().primary; }},
                                            box),
                       0, Qt::AlignTop);
    under->addWidget(text(translate(fill ? "allFieldsAreRequiredToCreateLease" : "mustCreateTenantBeforeLease"),
                          TextRole::bodyMedium, 400, hint, box),
                     1);
    column->addLayout(under);
    return box;
  }
  auto chip = [box](const UiIcon& icon, const char* label, const QString& value) { return termChip(icon, label, value, box); };
  column->addWidget(chip(icons::timer(), "startDate", summaryStartText(inputs_)));
  column->addWidget(chip(icons::timer(), "contractDuration", summaryDurationText(inputs_)));
  // The dots hold the place until requestRentText() has the formatted amount.
  rentText_ = inputs_.rentPrice ? QStringLiteral("...") : translate("notSet");
  auto* rent = chip(icons::payments(), "rentPrice", rentText_);
  column->addWidget(rent);
  column->addWidget(chip(icons::payments(), "paymentCycle", summaryCycleText(inputs_)));
  rentChip_ = rent;
  return box;
}

void LeaseSummaryCard::requestRentText() {
  // Counted up before the early return, so an answer still on its way is also dropped when the new
  // inputs have no price.
  const int request = ++rentRequest_;
  if (!inputs_.rentPrice || mode() != LeaseSummaryMode::terms) return;
  QPointer<LeaseSummaryCard> self(this);
  const double amount = *inputs_.rentPrice;
  const LeaseViewServices view = deps_.view;
  QCoro::connect(leaseAmountText(view, amount, true), this, [self, request](const QString& shown) {
    // If a second rebuild comes before the first answer, that answer carries 1 while the counter
    // stands at 2, and it is ignored.
    if (!self || request != self->rentRequest_) return;
    self->rentText_ = shown;
    self->rebuildRentChip();
  });
}

void LeaseSummaryCard::rebuildRentChip() {
  if (!rentChip_) return;
  QWidget* box = rentChip_->parentWidget();
  auto* fresh = termChip(icons::payments(), "rentPrice", rentText_, box);
  // replaceWidget() hands back the old layout item, which the caller must delete. The old chip
  // itself remains a child of the box, so it is hidden and deleted separately.
  delete box->layout()->replaceWidget(rentChip_, fresh);
  rentChip_->hide();
  rentChip_->deleteLater();
  rentChip_ = fresh;
  fresh->show();
  // The amount may wrap differently from the dots and change the panel's height, which also moves
  // the veil and the buttons.
  layoutLayers();
}

QWidget* LeaseSummaryCard::buildActions(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The button handlers hold this guarded pointer, so a press does nothing once the card is gone.
  QPointer<LeaseSummaryCard> self(this);
  auto round = [box](const UiIcon& icon, QString tip, std::function<void()> onPressed) {
    auto* b = new CraftedButton({.onPressed = std::move(onPressed),
                                 .icon = icon,
                                 .iconColor = [] { return theme().onPrimary; },
                                 .backgroundColor = [] { return theme().primary; },
                                 .height = 40,
                                 .padding = {8, 8, 8, 8},
                                 .radius = 20,
                                 .elevated = true,
                                 .tooltip = std::move(tip)},
                                box);
    b->setFixedSize(40, 40);
    return b;
  };
  column->addWidget(round(reportIcons::openFile(), translate("chooseDownloadOption"), [self] {
    if (self) QCoro::connect(self->showContractDownloadOptions(), self.data(), [] {});
  }));
  // The preview needs a document, while the download button is built without one because its sheet
  // can also generate an agreement.
  if (inputs_.hasDocument())
    column->addWidget(round(icons::visibility(), translate("preview"), [self] {
      if (self) QCoro::connect(self->showContractDocumentPreview(), self.data(), [] {});
    }));
  return box;
}

}  // namespace tenvora
