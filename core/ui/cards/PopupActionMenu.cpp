#include "core/ui/cards/PopupActionMenu.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {

MenuIconButton::MenuIconButton(UiIcon icon, ColorRef accent, const UiString& label, QWidget* parent, bool enabled)
    : QWidget(parent) {
  setEnabled(enabled);
  const qreal shade = enabled ? 1.0 : kDisabledOpacity;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 16, 6);
  row->setSpacing(4);
  auto* box = new SurfaceBox(this);
  box->setFill([] { return withOpacity(mutedFillColor(), 0.5); });
  box->setBorder([] { return withOpacity(theme().onSurface, 0.02); }, 0.5);
  box->setRadii(CornerRadii::all(8));
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(6, 6, 6, 6);
  boxRow->addWidget(new IconView(icon, 16, [accent, shade] {
    return accent ? withOpacity(accent(), 0.6 * shade) : withOpacity(theme().onSurface, 0.8 * shade);
  }, box));
  row->addWidget(box);
  auto* text = new TextView({}, textFont(TextRole::bodyMedium, 500),
                            [shade] { return withOpacity(theme().onSurface, shade); }, this);
  text->setUiText(label);
  row->addWidget(text, 1);
}

void MenuIconButton::mouseReleaseEvent(QMouseEvent* e) {
  if (onTap_ && isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
}

PopupActionMenu::PopupActionMenu(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize PopupActionMenu::sizeHint() const { return {o_.size + 8, o_.size + 8}; }

QPoint PopupActionMenu::menuPosition(QPoint buttonTopLeft, int overlayHeight, int entryCount) {
  const int estimate = 16 * entryCount + 8;
  const int top = std::clamp(buttonTopLeft.y() - estimate, 0, std::max(0, overlayHeight - 1));
  return {buttonTopLeft.x(), top};
}

PopupActionMenu::~PopupActionMenu() {
  // A choice may remove this button while its menu is still handling the click: the menu goes later.
  if (menu_) {
    menu_->setParent(nullptr);
    menu_->deleteLater();
  }
}

void PopupActionMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(o_.backgroundColor.valueOr(cardSurfaceColor()));
  p.drawRoundedRect(QRectF(rect()), 12, 12);
  paintIcon(p, QRectF(4, 4, o_.size, o_.size), o_.icon, withOpacity(theme().onSurface, 0.7));
}

void PopupActionMenu::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) openMenu();
}

void PopupActionMenu::openMenu() {
  delete menu_;
  menu_ = new QMenu(this);
  for (const PopupMenuEntry& entry : o_.entries) {
    if (entry.dividerBefore) menu_->addSeparator();
    auto* action = new QWidgetAction(menu_);
    auto* content = new MenuIconButton(entry.icon, entry.accentColor, entry.label, nullptr, entry.enabled);
    action->setEnabled(entry.enabled);
    QMenu* menu = menu_;
    content->setOnTap([action, menu] {
      action->trigger();
      menu->close();
    });
    action->setDefaultWidget(content);
    action->setData(entry.value);
    menu_->addAction(action);
  }
  QWidget* overlay = window();
  const QPoint inWindow = mapTo(overlay, QPoint(0, 0));
  const QPoint at = menuPosition(inWindow, overlay->height(), int(o_.entries.size()));
  QPointer<PopupActionMenu> self(this);
  connect(menu_, &QMenu::triggered, this, [self](QAction* action) {
    if (self && self->o_.onSelected) self->o_.onSelected(action->data().toString());
  });
  menu_->popup(overlay->mapToGlobal(at));
}

}  // namespace tenvora
