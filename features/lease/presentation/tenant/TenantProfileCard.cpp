/*
 * Draws a fixed-height picture card with a panel of texts over its lower edge, and toggles a
 * shared flag when a linked tenant's card is clicked. The mode follows from the options, which
 * stay as given after construction, and decides the placeholder icon, the blur, the cursor and the
 * panel's content. The press animation drives the layout: placePanel turns its value into an inset
 * for thumbnail and panel, and paintEvent takes the shadow's shape from the thumbnail's geometry.
 * Both children must therefore exist before the animation runs or a resize arrives.
 */
#include "features/lease/presentation/tenant/TenantProfileCard.h"

#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/cards/InfoChip.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/cards/RoundedContainer.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "features/lease/presentation/icons/LeaseIcons.h"

namespace tenvora {
namespace {

constexpr qreal kCardRadius = 24;
constexpr qreal kPanelRadius = 16;
constexpr qreal kPressInset = 4;  // how far the card shrinks at the end of a press

// The placeholder icon of the picture, faded in the dimmed modes.
class ProfilePlaceholder : public QWidget {
 public:
  ProfilePlaceholder(UiIcon icon, bool faded, QWidget* parent = nullptr)
      : QWidget(parent), icon_(std::move(icon)), faded_(faded) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is at most 150 px and shrinks with the smaller side. Its box sits 40 px above the
    // middle, but its top stays at 16 px or lower: in a widget 350 px high and wide enough, the
    // top is 175 - 75 - 40 = 60.
    const qreal size = std::min<qreal>(150, std::min(width(), height()));
    const QRectF box(rect().center().x() - size / 2, std::max<qreal>(16, height() / 2.0 - size / 2 - 40), size, size);
    paintIcon(p, box, icon_, withOpacity(placeholderIconColor(), faded_ ? 0.4 : 1.0));
  }

 private:
  UiIcon icon_;
  bool faded_;
};

// The gradient (or, dimmed, the frosted page colour) under the panel's texts.
class ProfilePanel : public QWidget {
 public:
  ProfilePanel(bool dimmed, QWidget* parent) : QWidget(parent), dimmed_(dimmed) {
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    if (dimmed_) {
      p.fillPath(path, withOpacity(pageBackgroundColor(), 0.6));
      return;
    }
    // Position 0 is the bottom edge, so the tint is strongest there and fades out upwards. In a
    // panel 100 px high the 0.4 stop lies at y = 60.
    QLinearGradient g(QPointF(0, height()), QPointF(0, 0));
    const QColor grey = theme().dark ? QColor(0x212121) : QColor(0x616161);
    g.setColorAt(0.0, withOpacity(grey, 0.6));
    g.setColorAt(0.4, withOpacity(grey, 0.4));
    g.setColorAt(0.6, withOpacity(grey, 0.2));
    g.setColorAt(0.8, withOpacity(grey, 0.05));
    g.setColorAt(1.0, withOpacity(grey, 0.0));
    p.fillPath(path, g);
  }

 private:
  bool dimmed_;
};

TextView* keyText(const char* key, QFont font, std::function<QColor()> color, QWidget* parent) {
  auto* t = new TextView(QString(), std::move(font), std::move(color), parent);
  t->setTextKey(key);
  t->setWordWrap(true);
  return t;
}

// The background closure copies color because it outlives this call. Text and background read the
// same source, so the 15 % tint keeps matching the text when the theme changes.
RoundedContainer* keyPill(const char* key, ColorRef color, QWidget* parent) {
  return new RoundedContainer({.text = UiString(key),
                               .backgroundColor = [color] { return withOpacity(color(), 0.15); },
                               .textColor = color},
                              parent);
}

}  // namespace

// flag_ is read from o_ because options is already moved from, which relies on o_ being declared
// before flag_. As a QPointer it turns null if the flag is destroyed before the card.
TenantProfileCard::TenantProfileCard(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), flag_(o_.editSectionFlag) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(mode() == Mode::tenant ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The 8 px beyond the picture stay free under it for the shadow; placePanel subtracts the same
  // 8, so the two numbers must change together.
  setFixedHeight(kPictureHeight + 8);
  press_.setParent(this);
  press_.setDuration(kPressMs);
  press_.setStartValue(0.0);
  press_.setEndValue(0.0);
  connect(&press_, &QVariantAnimation::valueChanged, this, [this] { placePanel(); update(); });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));

  const Mode m = mode();
  const UiIcon placeholderIcon = m == Mode::noProperty ? icons::building()
                                 : m == Mode::noTenant ? icons::add()
                                                       : leaseIcons::person();
  // An empty path counts as no picture, and a picture given without a linked tenant is ignored.
  const bool showPicture = m == Mode::tenant && o_.picture && !o_.picture->isEmpty();
  thumbnail_ = new CraftedThumbnail({.path = showPicture ? o_.picture : std::nullopt,
                                     .height = kPictureHeight,
                                     .borderRadius = CornerRadii::all(kCardRadius),
                                     .fit = ImageFit::cover,
                                     .placeholder = new ProfilePlaceholder(placeholderIcon, dimmed())},
                                    this);
  // Clicks pass through the picture and, by the same attribute in buildPanel, through the panel,
  // so the card's own handlers get them wherever the user presses.
  thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (dimmed()) {
    auto* blur = new QGraphicsBlurEffect(thumbnail_);
    blur->setBlurRadius(4);
    thumbnail_->setGraphicsEffect(blur);
  }
  // Built after the thumbnail: later siblings stack on top, so the panel covers the picture's
  // lower edge.
  panel_ = buildPanel();
  placePanel();
}

TenantProfileCard::Mode TenantProfileCard::mode() const {
  // The property is tested first, so a tenant without a property still gives noProperty.
  if (!o_.hasProperty) return Mode::noProperty;
  return o_.hasTenant ? Mode::tenant : Mode::noTenant;
}

QWidget* TenantProfileCard::buildPanel() {
  auto* panel = new ProfilePanel(dimmed(), this);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(6);
  const auto grey = [] { return material::grey(); };
  const auto strong = [] { return theme().onSurface; };
  // The sentences are split into separate views so that a coloured pill can stand in the middle of
  // one; the closing stretch keeps the pieces together at the left.
  switch (mode()) {
    case Mode::noProperty: {
      auto* line = new QHBoxLayout;
      line->setSpacing(6);
      line->addWidget(keyText("createPropertyFirst", appFont(18, 700), strong, panel));
      line->addWidget(keyPill("required", [] { return theme().error; }, panel));
      line->addWidget(keyText("fullStop", appFont(18, 700), strong, panel));
      line->addStretch(1);
      column->addLayout(line);
      column->addWidget(keyText("mustCreatePropertyToCreateTenant", appFont(13), grey, panel));
      break;
    }
    case Mode::noTenant: {
      column->addWidget(keyText("addTenantDetails", appFont(18, 700), strong, panel));
      auto* hint = new QHBoxLayout;
      hint->setSpacing(6);
      hint->addWidget(keyPill("info", [] { return theme().secondary; }, panel));
      hint->addWidget(keyText("hint", appFont(13, 600), strong, panel));
      hint->addWidget(keyText("toCreateTenant", appFont(13), grey, panel), 1);
      column->addLayout(hint);
      auto* need = new QHBoxLayout;
      need->setSpacing(6);
      need->addWidget(keyText("atLeastTenantsFirstNameIs", appFont(13), grey, panel));
      need->addWidget(keyPill("name", [] { return theme().primary; }, panel));
      need->addWidget(keyPill("isRequired", [] { return theme().error; }, panel));
      need->addWidget(keyText("fullStop", appFont(13), grey, panel));
      need->addStretch(1);
      column->addLayout(need);
      break;
    }
    case Mode::tenant: {
      struct ChipRow {
        const char* label;
        QString value;
        UiIcon icon;
        UiIcon emptyIcon;
      };
      const ChipRow rows[] = {
          {"name", o_.displayName, leaseIcons::person(), icons::account()},
          {"business", o_.businessName, icons::building(), icons::building()},
          {"phone", o_.phone, leaseIcons::phone(), icons::block()},
      };
      for (const ChipRow& r : rows) {
        // A value of blanks counts as empty and gets the grey "notSet" text. Other values are
        // shown untrimmed.
        const bool empty = r.value.trimmed().isEmpty();
        auto* chip = new InfoChip({.icon = empty ? r.emptyIcon : r.icon,
                                   .text = empty ? UiString("notSet") : UiString::plain(r.value),
                                   .label = UiString(r.label),
                                   .textColor = empty ? ColorRef([] { return material::grey(); })
                                                      : ColorRef([] { return theme().onSurface; })},
                                  panel);
        // The whole label and value, in the language of the moment.
        applyOnTextRefresh(chip, [chip] { chip->setMinimumWidth(chip->sizeHint().width()); });
        column->addWidget(chip, 0, Qt::AlignLeft);
      }
      break;
    }
  }
  return panel;
}

void TenantProfileCard::placePanel() {
  // The inset is cut to whole pixels. At rest the frame is 358 - 8 = 350 px high; fully pressed it
  // loses 4 px on every side and is 342 px high.
  const qreal inset = kPressInset * pressProgress();
  const QRect frame = rect().adjusted(int(inset), int(inset), -int(inset), -int(inset) - 8);
  thumbnail_->setGeometry(frame);
  const int h = std::min(frame.height(), panel_->sizeHint().height());
  // QRect::bottom() is top + height - 1, hence the + 1. With a frame from 0 to 349 and h = 100 the
  // panel starts at 250 and ends flush with the picture.
  panel_->setGeometry(frame.left(), frame.bottom() - h + 1, frame.width(), h);
}

void TenantProfileCard::resizeEvent(QResizeEvent*) { placePanel(); }

void TenantProfileCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Using the thumbnail's current geometry makes the shadow and the surface shrink with a press.
  // Children paint after their parent, so the surface lies behind the picture.
  path.addRoundedRect(QRectF(thumbnail_->geometry()), kCardRadius, kCardRadius);
  paintSoftShadow(p, path, {QColor(0, 0, 0, 13), 2, 4});
  p.fillPath(path, cardSurfaceColor());
}

void TenantProfileCard::runPress(bool forward) {
  press_.stop();
  // Starting from the value reached so far avoids a jump when the button is released early: a
  // press stopped at 0.5 runs back from 0.5 to 0, still over the full duration.
  press_.setStartValue(press_.currentValue());
  press_.setEndValue(forward ? 1.0 : 0.0);
  press_.start();
}

void TenantProfileCard::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) runPress(true);
}

void TenantProfileCard::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The press is undone before the checks, so the card springs back in every mode. Qt sends the
  // release to the pressed widget even when the pointer has left it; such a release leaves the
  // flag alone.
  runPress(false);
  if (mode() != Mode::tenant || !flag_ || !rect().contains(e->position().toPoint())) return;
  if (flag_->value()) {
    flag_->lower();
  } else {
    flag_->raise();
  }
}

}  // namespace tenvora
