#include "core/ui/stats/StatCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/motion/EntranceAnimation.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/widgets/SmallSpinner.h"

namespace tenvora {
namespace {

// The tinted box holding the icon, rounded on its left corners.
class StatIconBox : public QWidget {
 public:
  StatIconBox(UiIcon icon, int iconSize, std::function<QColor()> accent, QWidget* parent)
      : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize), accent_(std::move(accent)) {
    setMinimumSize(std::max(28, iconSize + 12), 37);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override { return minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(accent_(), 0.06));
    p.drawPath(roundedPath(QRectF(rect()), CornerRadii::left(6.8)));
    const QRectF r((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    paintIcon(p, r, icon_, withOpacity(accent_(), 0.5));
  }

 private:
  UiIcon icon_;
  int iconSize_;
  std::function<QColor()> accent_;
};

// A short hairline under the caption.
class ShortRule : public QWidget {
 public:
  ShortRule(qreal opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) { setFixedSize(30, 1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, 30, 0.5), withOpacity(theme().onSurface, opacity_));
  }

 private:
  qreal opacity_;
};

}  // namespace

StatCard::StatCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  entrance_ = new EntranceAnimation(this);
  setToolTipText(this, UiString([this] { return tooltipText(); }));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  rebuild();
}

QColor StatCard::accent() const {
  if (o_.accentColor) return o_.accentColor();
  if (o_.item && o_.item->accentColor.isValid()) return o_.item->accentColor;
  return theme().onSurface;
}

UiIcon StatCard::resolvedIcon() const {
  if (!o_.icon.isNull()) return o_.icon;
  return o_.item ? o_.item->icon : UiIcon{};
}

QString StatCard::caption() const {
  if (o_.title) return o_.title->text();
  return o_.item ? o_.item->title.text() : QString();
}

QString StatCard::tooltipText() const {
  QString text = o_.value;
  if (o_.item && !o_.item->description.isEmpty()) text = o_.item->description.text();
  else if (o_.title) text = o_.title->text();
  return text.trimmed();
}

bool StatCard::showsIconBox() const { return !o_.stacked && !resolvedIcon().isNull(); }
bool StatCard::showsSpinner() const { return o_.isLoading; }

void StatCard::setLoading(bool loading) {
  if (loading == o_.isLoading) return;
  o_.isLoading = loading;
  rebuild();
}

void StatCard::setValue(const QString& value) {
  o_.value = value;
  rebuild();
}

void StatCard::rebuild() {
  delete layout();
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));

  auto accentFn = [this] { return accent(); };
  auto makeSpinner = [&](QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedWidth(36);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 12, 0, 12);
    auto* spinner = new SmallSpinner(accentFn, box);
    spinner->setTrackColor([this] { return withOpacity(accent(), 0.2); });
    l->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
  };
  auto makeCaption = [&](QWidget* parent, Qt::Alignment align) {
    auto* caption = new TextView({}, appFont(12, 600), [] { return withOpacity(theme().onSurface, 0.7); }, parent);
    caption->setUiText(UiString([this] { return this->caption(); }));
    caption->setElided(true);
    caption->setAlignment(align);
    return caption;
  };
  auto makeValue = [&](QWidget* parent) {
    auto* value = new TextView(o_.value, o_.valueFont.value_or(appFont(13, 600)),
                               [this] { return o_.valueColor.valueOr(theme().onSurface); }, parent);
    return value;
  };

  const UiIcon icon = resolvedIcon();
  if (!o_.stacked) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    if (!icon.isNull()) {
      row->addWidget(new StatIconBox(icon, o_.iconSize, accentFn, this));
      row->addSpacing(6);
    }
    if (o_.isLoading) {
      row->addWidget(makeSpinner(this));
    } else {
      auto* texts = new QVBoxLayout;
      texts->setSpacing(1);
      texts->addStretch(1);
      texts->addWidget(makeCaption(this, Qt::AlignLeft | Qt::AlignVCenter));
      texts->addWidget(new ShortRule(0.3, this));
      texts->addWidget(makeValue(this));
      texts->addStretch(1);
      row->addLayout(texts, 1);
    }
  } else {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(1);
    if (o_.isLoading) {
      column->addWidget(makeSpinner(this), 0, Qt::AlignCenter);
    } else {
      column->addWidget(makeCaption(this, Qt::AlignCenter));
      column->addWidget(new ShortRule(0.6, this), 0, Qt::AlignHCenter);
      auto* valueRow = new QHBoxLayout;
      valueRow->setSpacing(4);
      valueRow->addStretch(1);
      if (!icon.isNull())
        valueRow->addWidget(new IconView(icon, o_.iconSize, [this] { return withOpacity(accent(), 0.5); }, this));
      valueRow->addWidget(makeValue(this));
      valueRow->addStretch(1);
      column->addLayout(valueRow);
    }
  }
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (isVisible()) child->show();
}

void StatCard::showEvent(QShowEvent*) {
  if (shownOnce_) return;
  shownOnce_ = true;
  entrance_->play();
}

}  // namespace tenvora
