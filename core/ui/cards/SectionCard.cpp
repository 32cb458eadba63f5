#include "core/ui/cards/SectionCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/calendar/format/WidthClasses.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {
namespace {

QVBoxLayout* column(QMargins padding) {
  auto* l = new QVBoxLayout;
  l->setContentsMargins(padding);
  l->setSpacing(0);
  return l;
}
}  // namespace

int SectionCard::widthLimit(int windowWidth) { return int(responsiveContentMaxWidth(windowWidth)); }

SectionCard::SectionCard(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  surface_ = new SurfaceBox(this);
  surface_->setFill(o_.backgroundColor ? o_.backgroundColor : ColorRef([] { return cardSurfaceColor(); }));
  surface_->setRadii(CornerRadii::all(o_.radius));
  if (o_.onTap) surface_->setOnTap(o_.onTap);
  surface_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Grows to its width limit, centred by the stretches on both sides.
  outer->addStretch(0);
  outer->addWidget(surface_, 1);
  outer->addStretch(0);

  auto* content = column({});
  surface_->setLayout(content);
  if (!o_.sections.isEmpty()) {
    for (const Section& section : o_.sections) {
      if (!section.title.isEmpty() || !section.icon.isNull()) {
        auto* row = headerRow(section.title, section.icon, {}, surface_);
        content->addWidget(row);
      }
      auto* children = column(o_.bodyPadding);
      for (QWidget* child : section.children) children->addWidget(child);
      content->addLayout(children);
    }
    return;
  }
  if (!o_.title.isEmpty() || !o_.icon.isNull() || !o_.headerTrailing.isEmpty()) {
    header_ = headerRow(o_.title, o_.icon, o_.headerTrailing, surface_);
    content->addWidget(header_);
  }
  if (!o_.title.isEmpty() && o_.showDivider) {
    auto* line = new QWidget(surface_);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(16, 0, 16, 0);
    auto* rule = new SurfaceBox(line);
    rule->setFill([] { return theme().divider; });
    rule->setFixedHeight(1);
    divider_ = rule;
    row->addWidget(divider_);
    content->addWidget(line);
  }
  if (!o_.body.isEmpty()) {
    auto* body = column(o_.bodyPadding);
    for (QWidget* child : o_.body) body->addWidget(child);
    content->addLayout(body);
  }
  if (!o_.actionRow.isEmpty()) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 8);
    for (int i = 0; i < o_.actionRow.size(); ++i) {
      QWidget* view = o_.actionRow[i];
      const bool flexible = view->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
      if (i > 0) row->addStretch(flexible ? 0 : 1);
      row->addWidget(view, flexible ? 1 : 0);
    }
    content->addLayout(row);
  }
}

QWidget* SectionCard::headerRow(const UiString& title, const UiIcon& icon, const QList<QWidget*>& trailing,
                                QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(o_.headerPadding);
  row->setSpacing(0);
  if (!icon.isNull()) {
    row->addWidget(new IconView(icon, 24, [] { return theme().onSurface; }, header));
    row->addSpacing(8);
  }
  auto* text = new TextView({}, textFont(TextRole::titleMedium, 700),
                            [this] { return o_.titleColor.valueOr(theme().onSurface); }, header);
  text->setUiText(title);
  text->setWordWrap(true);
  row->addWidget(text, 1);
  for (QWidget* view : trailing) row->addWidget(view);
  return header;
}

void SectionCard::resizeEvent(QResizeEvent*) {
  const int windowWidth = window() ? window()->width() : width();
  surface_->setMaximumWidth(widthLimit(windowWidth));
}

}  // namespace tenvora
