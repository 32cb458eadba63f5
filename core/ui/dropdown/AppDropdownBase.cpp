/*
 * Draws a drop-down button and runs the popup list it opens, leaving the entries to the virtual
 * methods of a subclass. A click released on the button builds the popup afresh, with one row per
 * entry index; a picked row hands its index back, the list closes, and then the subclass gets the
 * pick. The search text is kept on the button, so it outlives each popup. Filtering hides rows
 * rather than removing them, so their indexes keep matching the entries, and it also resizes the
 * popup. The closed button's content is a separate child widget, which one animation can fade out
 * and in around a change.
 */
#include "core/ui/dropdown/AppDropdownBase.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/dropdown/FadeScaleEffect.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {

constexpr int kDefaultListWidth = 200;
// Narrower buttons (an icon-only selector) drop their arrow so the chosen entry keeps the room.
constexpr int kArrowFrom = 80;
constexpr int kCaptionPadding = 40;
constexpr int kSearchBoxHeight = 50;

// Writes a colour in style sheet form with alpha as an integer from 0 to 255: QColor(0xE0, 0xE0,
// 0xE0) becomes "rgba(224,224,224,255)".
QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

Brightness brightness() { return theme().dark ? Brightness::dark : Brightness::light; }

}  // namespace

// One row of the open list; a tap picks its entry.
class DropdownRow : public QWidget {
 public:
  // The layout reparents the view, so the row owns it from here on. A null view is accepted and
  // leaves an empty row that can still be picked.
  DropdownRow(AppDropdownBase* owner, int index, QWidget* view, QWidget* parent)
      : QWidget(parent), owner_(owner), index_(index) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    if (view) layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    setFixedHeight(AppDropdownBase::kRowHeight);
    setCursor(Qt::PointingHandCursor);
    // Hover tracking repaints the row when the pointer enters or leaves; paintEvent relies on
    // that, since it only looks at underMouse().
    setAttribute(Qt::WA_Hover);
  }
  int index() const { return index_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // This closes the popup that holds the row. Its WA_DeleteOnClose deletion is deferred to the
    // event loop, so the row still exists while this handler returns.
    if (e->button() == Qt::LeftButton) owner_->rowPicked(index_);
  }
  void paintEvent(QPaintEvent*) override {
    if (!underMouse()) return;
    QPainter p(this);
    p.fillRect(rect(), withOpacity(theme().primaryColor, 0.08));
  }

 private:
  AppDropdownBase* owner_;
  int index_;
};

AppDropdownBase::AppDropdownBase(DropdownLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  ensureControlAssets();
  setAttribute(Qt::WA_Hover);
  setFixedHeight(kButtonHeight);
  if (look_.width) setFixedWidth(qRound(*look_.width));
  setCursor(look_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  content_ = new QHBoxLayout(this);
  // With no fixed width the arrow's room is reserved. A width of 60 gives an 8 px right margin,
  // while 80 or more gives 32 px, the strip in which paintEvent draws the 24 px arrow.
  const bool arrow = !look_.width || *look_.width >= kArrowFrom;
  // The arrow's own glyph margin parts it from the entry: no further gap.
  content_->setContentsMargins(8, 0, arrow ? 8 + 24 : 8, 0);
  change_ = new QVariantAnimation(this);
  change_->setDuration(kChangeMs);
  change_->setStartValue(0.0);
  change_->setEndValue(1.0);
  change_->setEasingCurve(easeInOutCurve());
  connect(change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (fade_) fade_->setProgress(v.toDouble());
  });
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  // The closed button shows the chosen entry's caption, read in the language of its build.
  onTextRefresh(this, [this] {
    // shown_ stays null until rebuildClosedContent has first run, so an earlier refresh does not
    // call the subclass's buildClosedContent.
    if (shown_) rebuildClosedContent();
  });
}

// The handlers are cut off before the animation stops, so no pending change can run on a
// half-destroyed object. The popup is deleted here rather than with the other children, because
// its rows and search field refer to members that must still exist.
AppDropdownBase::~AppDropdownBase() {
  ++changeGeneration_;
  change_->disconnect(this);
  change_->stop();
  if (popup_) delete popup_.data();
}

QSize AppDropdownBase::sizeHint() const {
  return {look_.width ? qRound(*look_.width) : kDefaultListWidth, kButtonHeight};
}

// Only look_.enabled changes, not QWidget's own enabled state; open() and the mouse handlers test
// this flag. Disabling also closes a list that is open.
void AppDropdownBase::setEnabledSelector(bool enabled) {
  look_.enabled = enabled;
  if (!enabled) close();
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

QWidget* AppDropdownBase::hintView() {
  if (!look_.hint) return nullptr;
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  if (!look_.hintIcon.isNull()) {
    const QColor iconColor = look_.hintIconColor.value_or(theme().hint);
    auto* icon = new IconView(look_.hintIcon, 20, [iconColor] { return iconColor; }, box);
    icon->setContentsMargins(look_.hintIconInset);
    auto* holder = new QWidget(box);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(look_.hintIconInset);
    h->addWidget(icon);
    row->addWidget(holder);
  }
  const std::optional<QColor> hintColor = look_.hintColor;
  auto* text = new TextView({}, appFont(13, 800), [hintColor] { return hintColor.value_or(theme().hint); }, box);
  text->setUiText(*look_.hint);
  // Ignoring the text's preferred width keeps a long hint from widening the button.
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(text, 1);
  return box;
}

// Swaps the content widget for a newly built one, falling back to the hint. With neither, shown_
// stays null and the button is drawn empty.
void AppDropdownBase::rebuildClosedContent() {
  if (shown_) {
    content_->removeWidget(shown_);
    shown_->deleteLater();
    shown_ = nullptr;
    // The effect belongs to the widget being deleted, so the pointer must be dropped with it or
    // the next animation step would use a dead object.
    fade_ = nullptr;
  }
  shown_ = buildClosedContent();
  if (!shown_) shown_ = hintView();
  if (!shown_) return;
  shown_->setParent(this);
  // Clicks pass through the content to the button, whose own handlers open the list.
  shown_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (animatesContent_) {
    fade_ = new FadeScaleEffect(shown_);
    // A new effect starts at progress 1.0. Taking over the animation's value keeps content that is
    // swapped in at the end of a fade-out from flashing at full opacity.
    fade_->setProgress(change_->currentValue().toDouble());
    shown_->setGraphicsEffect(fade_);
  }
  content_->addWidget(shown_, 1);
  shown_->show();
}

void AppDropdownBase::startFadeIn() {
  change_->stop();
  change_->setDirection(QAbstractAnimation::Forward);
  change_->setCurrentTime(0);
  change_->start();
}

// Each call takes a new generation number. stop() emits no finished signal, so the handler of an
// overtaken call stays connected until the next finish. If calls 4 and 5 overlap, handler 4 then
// just disconnects itself and handler 5 applies its change.
void AppDropdownBase::beginChange(std::function<void()> apply) {
  const int generation = ++changeGeneration_;
  const int at = change_->state() == QAbstractAnimation::Running ? change_->currentTime()
                 : change_->currentValue().toDouble() >= 1.0 ? kChangeMs
                                                             : change_->currentTime();
  change_->stop();
  change_->setDirection(QAbstractAnimation::Backward);
  change_->setCurrentTime(at);
  QPointer<AppDropdownBase> self(this);
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(change_, &QVariantAnimation::finished, this, [this, self, generation, apply, connection] {
    disconnect(*connection);
    if (!self || generation != changeGeneration_) return;
    apply();
    change_->setDirection(QAbstractAnimation::Forward);
    change_->setCurrentTime(0);
    change_->start();
  });
  // At time 0 there is nothing to fade out, so the signal is emitted by hand and the change is
  // applied before this call returns.
  if (at == 0) {
    Q_EMIT change_->finished();
    return;
  }
  change_->start();
}

// A closed popup lives on until its deferred deletion, so a non-null pointer alone does not mean
// open.
bool AppDropdownBase::isOpen() const { return popup_ && popup_->isVisible(); }

// With autoWidth the widest caption plus padding is held between the limits. At the default 150
// and 400, a 180 px caption gives 220, one of 90 px gives 150 and one of 380 px gives 400. The
// upper limit is applied last, so it wins if the two conflict.
int AppDropdownBase::listWidth() const {
  if (!look_.autoWidth) return look_.width ? qRound(*look_.width) : kDefaultListWidth;
  const QFontMetricsF metrics(appFont(14, 700));
  qreal width = look_.minWidth;
  for (const QString& caption : normalCaptions()) width = std::max(width, metrics.horizontalAdvance(caption) + kCaptionPadding);
  return qRound(std::min(width, look_.maxWidth));
}

// While the list is closed this only stores the text, which open() later puts into the search
// field. While it is open, changing the field also filters through textChanged.
void AppDropdownBase::setSearchText(const QString& text) {
  searchText_ = text;
  if (search_ && search_->text() != text) search_->setText(text);
  filterRows();
}

void AppDropdownBase::open() {
  if (!look_.enabled || isOpen()) return;
  const ThemeColors& c = theme();
  const QColor card = cardSurfaceColor(brightness());
  auto* popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
  // Must be set before rebuildRows(), because filterRows() sizes the popup through this pointer.
  popup_ = popup;
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setObjectName("dropdownList");
  popup->setStyleSheet(
      QStringLiteral("#dropdownList{background:%1;border:1px solid %2;border-radius:12px;}"
                     "QScrollArea{background:transparent;border:none;} QScrollArea>QWidget>QWidget{background:transparent;}"
                     "QScrollBar:vertical{width:6px;background:transparent;margin:4px 0;}"
                     "QScrollBar::handle:vertical{background:%2;border-radius:3px;min-height:24px;}"
                     "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                     "QLineEdit#dropdownSearch{background:%1;border:1px solid %3;border-radius:17px;padding:8px 16px;}"
                     "QLineEdit#dropdownSearch:focus{border-color:%4;}")
          .arg(rgba(card), rgba(QColor(0xE0, 0xE0, 0xE0)), rgba(withOpacity(c.primaryColor, 0.4)),
               rgba(withOpacity(c.primaryColor, 0.8))));
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(0);
  search_ = nullptr;
  int searchHeight = 0;
  if (style() == DropdownStyle::search) {
    auto* box = new QWidget(popup);
    box->setFixedHeight(kSearchBoxHeight);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit(box);
    search_->setObjectName("dropdownSearch");
    search_->setPlaceholderText("Search...");
    // Filled in before textChanged is connected, so that restoring the old text does not start
    // filtering while the rows are still unbuilt.
    search_->setText(searchText_);
    search_->setClearButtonEnabled(true);
    row->addWidget(search_);
    layout->addWidget(box);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
      searchText_ = text;
      filterRows();
    });
    searchHeight = kSearchBoxHeight;
  }
  auto* scroll = new QScrollArea(popup);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list = new QWidget;
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll->setWidget(list);
  layout->addWidget(scroll);
  // filterRows() adds this to the popup height, so it has to be set before the rows are built.
  searchHeight_ = searchHeight;
  rebuildRows();
  // The list overlaps the bottom 4 px of the button: at a height of 40 it starts 36 px below the
  // button's top.
  popup->move(mapToGlobal(QPoint(0, height() - 4)));
  popup->show();
  if (search_) search_->setFocus();
}

// Clearing the vector only drops pointers; the widgets go with the popup. When Qt closes the list
// by itself this method does not run, and the weak pointers turn null on deletion instead.
void AppDropdownBase::close() {
  if (popup_) popup_->close();
  rowWidgets_.clear();
  search_ = nullptr;
  rows_ = nullptr;
}

// Needs the rows_ layout that open() has just made. Rows are stored in entry order, so a position
// in rowWidgets_ equals the entry index, which filterRows() depends on.
void AppDropdownBase::rebuildRows() {
  rowWidgets_.clear();
  for (int i = 0; i < entryCount(); ++i) {
    auto* row = new DropdownRow(this, i, buildEntryRow(i), rows_->parentWidget());
    rows_->addWidget(row);
    rowWidgets_.push_back(row);
  }
  rows_->addStretch(1);
  filterRows();
}

// Hides the selected entry and, in the search style, those that do not match. The normal style
// ignores the stored search text.
void AppDropdownBase::filterRows() {
  for (size_t i = 0; i < rowWidgets_.size(); ++i) {
    const int index = int(i);
    const bool matches = style() == DropdownStyle::normal || entryMatches(index, searchText_);
    if (rowWidgets_[i]) rowWidgets_[i]->setVisible(!entryIsSelected(index) && matches);
  }
  if (!popup_) return;
  // The list takes the height of the rows it shows, up to its limit.
  int visible = 0;
  // isHidden() reads the flag set on the row itself. isVisible() would be false for each row here
  // while the popup has not been shown yet.
  for (QWidget* row : rowWidgets_) visible += row && !row->isHidden() ? 1 : 0;
  // Three rows give 3 * 48 + 8 = 152, five would give 248 and are cut to 200 with scrolling, and
  // no match still leaves room for one row, 56.
  const int listHeight = std::min(kListMaxHeight, std::max(1, visible) * kRowHeight + 8);
  // Never narrower than the field it opens from.
  popup_->setFixedSize(std::max(listWidth(), width()), listHeight + searchHeight_);
}

QStringList AppDropdownBase::visibleCaptions() const {
  QStringList out;
  for (QWidget* row : rowWidgets_) {
    if (!row || row->isHidden()) continue;
    out << entryCaption(static_cast<DropdownRow*>(row)->index());
  }
  return out;
}

// The list is closed first, so pickEntry() may change the entries without touching live rows. The
// index is passed by value and outlives the row.
void AppDropdownBase::rowPicked(int index) {
  close();
  pickEntry(index);
}

void AppDropdownBase::mousePressEvent(QMouseEvent* e) {
  if (look_.enabled && e->button() == Qt::LeftButton) {
    pressed_ = true;
    update();
  }
}

void AppDropdownBase::mouseReleaseEvent(QMouseEvent* e) {
  pressed_ = false;
  update();
  // Letting go outside the button cancels the click.
  if (look_.enabled && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) open();
}

void AppDropdownBase::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void AppDropdownBase::leaveEvent(QEvent*) {
  hovered_ = false;
  pressed_ = false;
  update();
}

void AppDropdownBase::paintEvent(QPaintEvent*) {
  const ThemeColors& c = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Insetting by half of the 1.5 px pen keeps the whole outline inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  const QPainterPath path = roundedPath(box, look_.buttonBorderRadius.value_or(look_.borderRadius));
  p.fillPath(path, cardSurfaceColor(brightness()));
  if (look_.enabled && (pressed_ || hovered_ || hasFocus()))
    p.fillPath(path, withOpacity(c.primaryColor, pressed_ ? 0.16 : 0.08));
  p.setPen(QPen(look_.borderColor.value_or(withOpacity(c.primaryColor, 0.4)), 1.5));
  p.drawPath(path);
  const QColor iconColor = look_.enabled ? c.icon : c.disabled;
  if (width() < kArrowFrom) return;
  paintIcon(p, QRectF(width() - 8 - 24, (height() - 24) / 2.0, 24, 24),
            look_.icon.isNull() ? icons::expandMore() : look_.icon, iconColor);
}

}  // namespace tenvora
