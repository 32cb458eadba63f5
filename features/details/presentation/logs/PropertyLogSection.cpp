/*
 * Shows the expenses or issues of one property as a scrolling card and turns taps into events for
 * the bloc it owns. A state reaches render, which drops the measurements of the former build and
 * hands a spinner, an empty widget or the built list to showContent. That swaps the old content
 * for the new and carries over the scroll place and row colours. The list is index-based: LogLists
 * holds positions in the shared log vector, and LazyRows asks rowHeight for heights and buildRow
 * for widgets. generation_ ties late work (a worker's split, a formatted amount, a timer) to the
 * state it was started for.
 */
#include "features/details/presentation/logs/PropertyLogSection.h"

#include <QFontMetrics>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent>

#include <algorithm>

#include "core/calendar/DateDisplay.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/ColorMix.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyRows.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/details/presentation/logs/LogSheetModel.h"
#include "features/details/presentation/logs/PropertyLogSheet.h"

namespace tenvora {
namespace {
constexpr int kLoadingHeight = 140;
constexpr int kRowSpacing = 8;
// Used both to draw the body (buildRow) and to measure it (splitLogs, rowHeight). The two have to
// agree, or rows get a height that does not fit their text.
constexpr int kBodyFont = 13;
// Shared in the same way by the date in buildRow and the widths taken in dateBound and rowHeight.
constexpr int kDateFont = 11;
constexpr const char* kOneLineBody = "W";  // the body of the sample rows that are measured
const QColor kAmber(0xFFC107), kDeepPurple(0x673AB7), kGreen(0x4CAF50);

}  // namespace

PropertyLogSection::PropertyLogSection(std::shared_ptr<PropertyLogBloc> bloc, std::string propertyId,
                                       std::string userId, LogType logType, LogEnvironment env, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      propertyId_(std::move(propertyId)),
      userId_(std::move(userId)),
      logType_(logType),
      env_(std::move(env)) {
  // The layout has to exist before the first render, since showContent adds to it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Without a bloc the section stays an empty widget: nothing is listened to, rendered or loaded.
  if (!bloc_) return;
  QPointer<PropertyLogSection> self(this);
  states_ = bloc_->listen([self](const PropertyLogState& state) {
    if (self) self->render(state);
  });
  // The current state is shown first and the load is asked for last, when the listener is already
  // in place to receive what the load brings.
  render(bloc_->state());
  bloc_->add(LoadPropertyLogs{propertyId_, logType_});
}

PropertyLogSection::~PropertyLogSection() {
  // The subscription goes first, so that closing the bloc cannot call render on a section that is
  // being destroyed.
  states_ = {};
  // The holder belongs to this page alone and goes with it.
  if (bloc_ && !bloc_->isClosed()) bloc_->close();
}

void PropertyLogSection::retranslate() {
  // Rendering the state again builds every text anew in the current language. An error is left out
  // because render would flash its message a second time.
  if (bloc_ && !std::holds_alternative<PropertyLogError>(bloc_->state())) render(bloc_->state());
}

void PropertyLogSection::render(const PropertyLogState& state) {
  // Any work started for an earlier state sees a different number from here on and drops its
  // result.
  const int generation = ++generation_;
  // Sizes and amount texts depend on the language, the fonts and the formatter, so none is carried
  // into the next build. -1 marks the date bound as not measured.
  metrics_.clear();
  bodyWrapped_.clear();
  dateAdvance_.clear();
  dateBound_ = -1;
  amounts_.clear();
  // An error only adds the flash message here; the content for it comes from the last branch
  // below, which puts an empty widget in place of the list.
  if (const auto* error = std::get_if<PropertyLogError>(&state)) {
    CraftedFlush::show(this, QString::fromStdString(error->message),
                       {.isError = true, .duration = std::chrono::milliseconds(kErrorFlashMs)});
  }
  if (std::holds_alternative<PropertyLogLoading>(state)) {
    // Both pointers lead into the content that showContent is about to delete, so they are cleared
    // before it.
    openRows_ = resolvedRows_ = nullptr;
    showContent(new LoadingAnimation(kLoadingHeight));
  } else if (const auto* loaded = std::get_if<PropertyLogLoaded>(&state)) {
    // The logs are copied once into shared, constant storage. The worker, the height callback and
    // the row builder each hold on to it, so it stays valid after this state is gone.
    auto logs = std::make_shared<const std::vector<PropertyLogEntity>>(loaded->logs);
    // With kWorkerRows at 2000, a list of 1999 logs is split right here and one of 2000 goes to
    // the worker.
    if (int(logs->size()) < kWorkerRows) {
      showContent(buildLoaded(logs, splitLogs(*logs, logType_, appFont(kBodyFont))));
      return;
    }
    // What is shown stays until the split arrives; a newer state drops it.
    auto* watcher = new QFutureWatcher<LogLists>(this);
    // Connected before setFuture, so a split that finishes at once is still noticed. The section
    // is both parent of the watcher and receiver of the signal, so nothing is called after it is
    // destroyed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, logs, generation] {
      watcher->deleteLater();
      // If state 6 arrives while the split for state 5 is running, generation is 5 and generation_
      // is 6, and the late lists are dropped. The watcher is released either way.
      if (generation == generation_) showContent(buildLoaded(logs, watcher->result()));
    });
    // The worker gets copies of all it needs and never touches the section. The font is made in
    // the capture, which runs on the UI thread, not in the body.
    watcher->setFuture(QtConcurrent::run(
        [logs, type = logType_, font = appFont(kBodyFont)] { return splitLogs(*logs, type, font); }));
  } else {
    openRows_ = resolvedRows_ = nullptr;
    auto* none = new QWidget;
    none->setFixedHeight(0);
    showContent(none);
  }
}

// Takes ownership of content and deletes what was shown before. Row colours and the scroll place
// have to be read from the old content first, as they are lost with it.
void PropertyLogSection::showContent(QWidget* content) {
  shownFills_.clear();
  // A list shown anew after a change or a language switch keeps the place the user had scrolled to (the one
  // still to be reached when changes come one after the other).
  if (const auto* shown = qobject_cast<QScrollArea*>(content_); shown && keptPlace_ == 0)
    keptPlace_ = shown->verticalScrollBar()->value();
  if (content_) {
    // The prefix is the one buildRow gives its boxes, and what follows it is the log id:
    // "logRow_42" is stored under "42". Only rows that were built, thus in or near view, have a
    // colour to remember.
    const QString prefix = QStringLiteral("logRow_");
    for (auto* row : content_->findChildren<SurfaceBox*>())
      if (row->objectName().startsWith(prefix))
        shownFills_[row->objectName().mid(prefix.size()).toStdString()] = row->fillColor();
  }
  delete content_;
  content_ = content;
  content_->setParent(this);
  layout()->addWidget(content_);
  content_->show();
  if (auto* scroll = qobject_cast<QScrollArea*>(content_)) {
    // The rows' heights settle over a few layouts: the place is taken as soon as the list is long enough, and
    // given up when the user scrolls first.
    QScrollBar* bar = scroll->verticalScrollBar();
    // With keptPlace_ at 600 and a list that so far scrolls to 250, the bar is put at 250 and 600
    // stays pending. When the range grows to 900 the bar reaches 600 and the place is cleared, so
    // later changes of range no longer move the user.
    const auto reach = [this, bar] {
      if (keptPlace_ <= 0) return;
      bar->setValue(std::min(keptPlace_, bar->maximum()));
      if (bar->value() == keptPlace_) keptPlace_ = 0;
    };
    connect(bar, &QScrollBar::rangeChanged, this, reach);
    // Qt emits actionTriggered for the user's own scrolling and not for setValue, so reach does
    // not cancel itself.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { keptPlace_ = 0; });
    reach();
  } else if (!qobject_cast<LoadingAnimation*>(content_)) {
    // A spinner is the one content without a scroll area that leaves keptPlace_ alone, so the
    // place survives going from list to spinner to list. After an error the next list starts at
    // the top.
    keptPlace_ = 0;
  }
  // Rows made by this showing ease from what they were; one made later, as it scrolls or opens into view, has
  // nothing to ease from.
  QTimer::singleShot(0, this, [this, generation = generation_] {
    // A newer state may already rely on these colours, so an older timer leaves them alone.
    if (generation == generation_) shownFills_.clear();
  });
}

LazyRows* PropertyLogSection::rows(bool resolved) const { return resolved ? resolvedRows_ : openRows_; }

// A text that fills in once its amount is formatted; "..." until then. A formatted amount is kept for the
// rows that show it again as they scroll back into view.
TextView* PropertyLogSection::amountText(double amount, QFont font, std::function<QColor()> color) {
  // Without a formatter the text is ready at once and there is nothing to wait for or keep.
  if (!env_.formatAmount) return new TextView(logAmountText(amount), font, std::move(color));
  // Looked up by the exact double, which is enough here because the same log or sum gives the same
  // value again.
  if (const auto known = amounts_.find(amount); known != amounts_.end())
    return new TextView(known->second, font, std::move(color));
  auto* view = new TextView("...", font, std::move(color));
  // The lambda captures nothing and takes everything as parameters. A coroutine keeps copies of
  // its parameters across co_await, while captures would die with the lambda when amountText
  // returns. Both widgets come as QPointer because either may be gone by the time the text
  // arrives.
  auto fill = [](FormatAmount format, double value, QPointer<TextView> target, QPointer<PropertyLogSection> self,
                 int generation) -> QCoro::Task<> {
    const QString text = co_await format(value);
    // Kept only for the build that asked for it; a text from before a language switch would
    // otherwise end up in the new cache.
    if (self && self->generation_ == generation) self->amounts_[value] = text;
    if (target) target->setPlainText(text);
  };
  (void)fill(env_.formatAmount, amount, QPointer<TextView>(view), QPointer<PropertyLogSection>(this), generation_);
  return view;
}

// The sum goes through amountText like a row's amount, so the tag too may show "..." for a moment.
QWidget* PropertyLogSection::totalTag(double sum) {
  auto* tag = new SurfaceBox;
  tag->setFill([] { return withOpacity(theme().primary, 0.12); });
  tag->setRadii(CornerRadii::all(12));
  auto* row = new QHBoxLayout(tag);
  row->setContentsMargins(10, 4, 10, 4);
  row->setSpacing(6);
  row->addWidget(new TextView(uiText("total") + ":", appFont(13, 600), [] { return theme().primary; }));
  row->addWidget(new IconView(icons::payments(), 16, [] { return theme().primary; }));
  row->addWidget(amountText(sum, appFont(13, 700), [] { return theme().primary; }));
  return tag;
}

// The positions in lists refer to this very logs vector, so the two have to be passed as a pair.
// Both callers pass lists as a temporary: whatever a callback needs later must be copied out of
// it, as buildBlock does with the rows.
QWidget* PropertyLogSection::buildLoaded(const SharedLogs& logs, const LogLists& lists) {
  const bool expense = logType_ == LogType::expense;
  // A block that is not built leaves its pointer null, which is what rows() then returns.
  openRows_ = resolvedRows_ = nullptr;  // the blocks below set theirs
  const auto& open = lists.open;
  const auto& resolved = lists.resolved;
  const double openSum = lists.openSum, resolvedSum = lists.resolvedSum;

  QList<QWidget*> trailing;
  // The total of the open expenses sits in the card's header, while the resolved total gets a line
  // of its own above its block. Issues have no totals.
  if (expense && !open.empty()) trailing << totalTag(openSum);
  auto* add = new CraftedButton({.label = UiString(expense ? "addExpense" : "addIssue"),
                                 .onPressed = [this] { openSheet(std::nullopt); },
                                 .icon = icons::add(),
                                 .iconColor = [] { return theme().onPrimary; },
                                 .backgroundColor = [] { return theme().primary; },
                                 .labelColor = [] { return theme().onPrimary; },
                                 .fullWidth = true});
  add->setObjectName("addLog");
  QList<QWidget*> body;
  if (logs->empty()) {
    auto* empty = new QWidget;
    auto* c = new QVBoxLayout(empty);
    c->addWidget(new IconView(expense ? icons::payments() : icons::warning(), 64,
                              [] { return placeholderIconColor(); }),
                 0, Qt::AlignHCenter);
    c->addWidget(newTextView(UiString("noEntryFound"), appFont(14), [] { return material::grey(); }), 0,
                 Qt::AlignHCenter);
    body << empty;
  }
  // One copy of the body widths for both blocks. It is indexed by a log's position in logs, not by
  // its row in a block.
  const auto advances = std::make_shared<const std::vector<int>>(lists.bodyAdvance);
  if (!open.empty()) body << buildBlock(logs, advances, open, false, true);
  if (!resolved.empty()) {
    if (expense) {
      auto* holder = new QWidget;
      auto* r = new QHBoxLayout(holder);
      r->setContentsMargins(0, 0, 8, 0);  // in line with the header's total, well inside the card's edge
      r->addStretch(1);
      r->addWidget(totalTag(resolvedSum));
      body << holder;
    }
    // The resolved block starts collapsed, the open one expanded.
    body << buildBlock(logs, advances, resolved, true, false);
  }
  auto* card = new SectionCard({.title = UiString(expense ? "expense" : "issues"),
                                .icon = expense ? icons::payments() : icons::warning(),
                                .showDivider = true,
                                .headerTrailing = trailing,
                                .actionRow = {add},
                                .body = body,
                                .bodyPadding = {12, 8, 12, 12}});
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The content takes the viewport's width, which is why rows are measured for a width and a
  // horizontal bar is not needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 80);
  column->addWidget(card);
  column->addStretch(1);
  scroll->setWidget(inner);
  scroll->viewport()->setAutoFillBackground(false);
  // QScrollArea::setWidget turns this property on, so it has to be switched off after that call.
  inner->setAutoFillBackground(false);
  return scroll;
}

// Builds one collapsible block. rows holds positions in logs in the order they are shown, and
// resolved selects the texts, the colour, the object names and which of openRows_ and
// resolvedRows_ is set.
QWidget* PropertyLogSection::buildBlock(const SharedLogs& logs, const SharedAdvances& advances,
                                       const std::vector<int>& rows, bool resolved, bool expanded) {
  const bool expense = logType_ == LogType::expense;
  const QString heading = uiText(resolved ? (expense ? "resolvedExpenses" : "resolvedIssues")
                                          : (expense ? "unresolvedExpenses" : "activeIssues"));
  const QColor status = resolved ? kGreen : expense ? kAmber : kDeepPurple;
  auto* title = new QWidget;
  auto* row = new QHBoxLayout(title);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new IconView(resolved ? icons::check() : icons::timer(), 18, [status] { return status; }));
  row->addWidget(new TextView(heading, appFont(14, 700), [] { return theme().onSurface; }), 1);
  auto* count = new TextView(QString::number(rows.size()) + " " + uiText(rows.size() == 1 ? "item" : "items"),
                             appFont(12, 600), [] { return material::grey(); });
  count->setObjectName(resolved ? "resolvedCount" : "openCount");
  row->addWidget(count);
  auto* column = new LazyRows(kRowSpacing);
  column->setObjectName(resolved ? "resolvedRows" : "openRows");
  auto order = std::make_shared<const std::vector<int>>(rows);
  // With rows {4, 0, 7}, row 1 shows logs[0]. The lambda holds both vectors, so the reference it
  // returns stays valid as long as the callbacks live.
  const auto logAt = [logs, order](int i) -> const PropertyLogEntity& { return (*logs)[std::size_t((*order)[std::size_t(i)])]; };
  // Date widths by row, -1 while not measured. rowHeight fills an entry through its reference
  // parameter, so each is worked out once per build at most.
  auto dates = std::make_shared<std::vector<int>>(order->size(), -1);
  column->setRows(
      int(order->size()),
      [this, logAt, order, advances, dates](int i, int width) {
        // Two kinds of index meet here: advances is read by the log's position and dates by the
        // row number. For rows {4, 0, 7} and i = 1 that is advances[0] and dates[1].
        const std::size_t at = std::size_t((*order)[std::size_t(i)]);
        return rowHeight(logAt(i), (*advances)[at], (*dates)[std::size_t(i)], width);
      },
      [this, logAt](int i) { return buildRow(logAt(i)); });
  (resolved ? resolvedRows_ : openRows_) = column;
  auto* tile = new AppExpansionTile({.title = title, .children = {column}, .initiallyExpanded = expanded,
                                     .childrenPadding = {8, 0, 8, 8}});
  tile->setObjectName(resolved ? "resolvedBlock" : "openBlock");
  auto* box = new SurfaceBox;
  box->setFill([] { return cardSurfaceColor(); });
  box->setBorder([] { return theme().outlineVariant; });
  box->setRadii(CornerRadii::all(12));
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(tile);
  return box;
}

// Builds the widget of one log, for LazyRows and also for the samples in metricsFor. A change of
// layout thus reaches the computed heights by itself, as long as the names "logBody" and "logDate"
// stay and only the body can change a row's height within one look.
QWidget* PropertyLogSection::buildRow(const PropertyLogEntity& log) {
  const bool expense = logType_ == LogType::expense;
  const bool resolved = log.resolvedAt.has_value();
  auto* box = new SurfaceBox;
  box->setObjectName(QStringLiteral("logRow_%1").arg(QString::fromStdString(log.logId)));
  const auto settled = [resolved] { return resolved ? withOpacity(panelFillColor(), 0.5) : panelFillColor(); };
  box->setFill(settled);
  const auto shown = shownFills_.find(log.logId);
  // A row eases only if it was on show before and its colour really changes, for example when a
  // log was just resolved.
  if (shown != shownFills_.end() && shown->second != settled()) {
    auto* ease = new QVariantAnimation(box);
    ease->setObjectName("rowEase");
    ease->setDuration(int(kRowEase.count()));
    ease->setStartValue(0.0);
    ease->setEndValue(1.0);
    QPointer<QVariantAnimation> running(ease);
    // The old colour is copied because its entry is erased below. At a value of 0.5 the fill is
    // mixed halfway between from and the settled colour; once the animation has stopped, only the
    // settled one is used.
    box->setFill([from = shown->second, settled, running] {
      if (!running || running->state() != QAbstractAnimation::Running) return settled();
      return mixedColor(from, settled(), running->currentValue().toReal());
    });
    // The fill is read when painting, so each step has to ask for a repaint. The one on finished
    // replaces the last mixed colour with the settled one.
    connect(ease, &QVariantAnimation::valueChanged, box, [box] { box->update(); });
    connect(ease, &QVariantAnimation::finished, box, [box] { box->update(); });
    ease->start();
  }
  if (shown != shownFills_.end()) shownFills_.erase(shown);  // a row that scrolls back later has nothing to ease from
  box->setRadii(CornerRadii::all(10));
  // The log is captured by value, so the tap does not depend on the list it came from.
  box->setOnTap([this, log] { openSheet(log); });
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 6, 6, 8);
  column->setSpacing(4);
  // Colours are read at paint time, so the row follows a theme switch.
  auto mutedOr = [resolved](std::function<QColor()> normal) {
    return [resolved, normal] { return resolved ? material::grey() : normal(); };
  };
  const std::function<QColor()> ink = [] { return theme().onSurface; };
  const std::function<QColor()> accent = [] { return theme().primary; };

  auto* first = new QHBoxLayout;
  first->addWidget(new IconView(expense ? icons::payments() : icons::warning(), 18, mutedOr(accent)));
  QFont bold = appFont(14, 700);
  bold.setStrikeOut(resolved);
  TextView* headline = nullptr;
  // An expense without an amount gets an italic headline. It has a height of its own in
  // RowMetrics, so rowHeight has to test for the same condition.
  if (expense && !log.amount) {
    QFont italic = appFont(14, 700);
    italic.setItalic(true);
    italic.setStrikeOut(resolved);
    headline = newTextView(UiString("costUnknown"), italic, [resolved] { return resolved ? material::grey() : kAmber; });
  } else if (expense) {
    headline = amountText(*log.amount, bold, mutedOr(ink));
  } else {
    headline = new TextView(QString::fromStdString(log.title), bold, mutedOr(ink));
  }
  // An elided headline stays on one line whatever its text. rowHeight relies on this: neither a
  // long title nor an amount that replaces "..." changes the row's height.
  headline->setElided(true);
  first->addWidget(headline, 1);
  const QString toggle = resolved ? "undo" : expense ? "paidFor" : "resolved";
  auto* menu = new PopupActionMenu({.entries = {{"toggle", uiText(toggle), resolved ? icons::progress() : icons::check()},
                                                {"edit", uiText("edit"), icons::tune(), {}, true},
                                                {"delete", uiText("delete"), icons::deleteItem(), {}, true}},
                                    .onSelected = [this, log](const QString& v) { onMenu(log, v); }});
  first->addWidget(menu);
  column->addLayout(first);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  column->addWidget(divider);

  auto* second = new QHBoxLayout;
  second->addWidget(new IconView(icons::message(), 16, [] { return material::grey(); }));
  QFont small = appFont(kBodyFont);
  small.setStrikeOut(resolved);
  auto* text = new TextView(logBody(log, logType_), small, mutedOr(ink));
  text->setObjectName("logBody");
  text->setWordWrap(true);
  // Two lines and 2 pixels: a line spacing of 18 gives 38. metricsFor reads this limit back as
  // bodyMaximum.
  text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
  second->addWidget(text, 1);
  auto* date = new TextView(formatAppDate(log.createdAt), appFont(kDateFont), [] { return material::grey(); });
  date->setObjectName("logDate");
  second->addWidget(date);
  column->addLayout(second);
  // This third line makes resolved rows taller, hence their separate heights in metricsFor.
  if (resolved) {
    auto* third = new QHBoxLayout;
    third->addWidget(new IconView(icons::check(), 16, [] { return kGreen; }));
    third->addWidget(new TextView(uiText("resolvedDate") + ": " + formatAppDate(*log.resolvedAt), appFont(12),
                                  [] { return material::grey(); }),
                     1);
    column->addLayout(third);
  }
  return box;
}

namespace {
// The height of a body text at a width, as its word-wrapping label lays it out.
int wrappedHeight(const QFont& font, const QString& text, int width) {
  // The rectangle is tall enough not to limit the text, and at least 1 wide, since the room left
  // beside a date can come out as zero or less.
  return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::AlignLeft | Qt::TextWordWrap, text).height();
}
}  // namespace

// The looks of a row, measured on sample rows at this width.
const PropertyLogSection::RowMetrics& PropertyLogSection::metricsFor(int width) {
  // Sample rows are built once per width, and again after the next state has cleared the map.
  if (const auto it = metrics_.find(width); it != metrics_.end()) return it->second;
  RowMetrics m;
  const bool expense = logType_ == LogType::expense;
  // Goes through each look a row can have. Issues have no italic headline, so their second column
  // stays 0, and rowHeight does not read it for them.
  for (int resolved = 0; resolved < 2; ++resolved)
    for (int italic = 0; italic < (expense ? 2 : 1); ++italic) {
      PropertyLogEntity sample;
      sample.logType = logType_;
      sample.title = kOneLineBody;
      sample.description = sample.title;
      // With an amount the headline is the plain one; left unset, buildRow takes the italic
      // branch.
      if (expense && !italic) sample.amount = 0.0;
      sample.createdAt = env_.now();
      if (resolved) sample.resolvedAt = sample.createdAt;
      std::unique_ptr<QWidget> row(buildRow(sample));
      const int h = row->heightForWidth(width);
      // heightForWidth gives -1 for a widget whose height does not depend on its width; the size
      // hint stands in then.
      m.height[resolved][italic] = h > 0 ? h : row->sizeHint().height();
      if (!resolved && !italic) {
        // The sample is never shown, so its layout has to be run by hand before the widths of its
        // children mean anything. One look is enough, as the second line is made up alike in all
        // of them.
        row->resize(width, m.height[0][0]);
        row->layout()->activate();
        if (auto* body = row->findChild<TextView*>("logBody")) {
          m.bodyWidth = body->width();
          m.bodyOneLine = wrappedHeight(body->font(), kOneLineBody, m.bodyWidth);
          m.bodyMaximum = body->maximumHeight();
        }
        if (auto* date = row->findChild<TextView*>("logDate")) m.dateWidth = date->width();
      }
    }
  return metrics_.emplace(width, m).first->second;
}

// No date is wider than the widest month's name with two-digit days: a body that fits beside that needs no
// date of its own measured.
int PropertyLogSection::dateBound() {
  if (dateBound_ >= 0) return dateBound_;
  const QFontMetrics metrics(appFont(kDateFont));
  const DateTime start = env_.now();
  int widest = 0;
  // Every month of either calendar, the short last one included.
  for (int day = 0; day <= 400; day += 5)
    widest = std::max(widest, metrics.horizontalAdvance(formatAppDate(start.addDays(day))));
  // Only every fifth day is tried, so the widest month may have been met on a one-digit day. The
  // width of two more digits makes up for that.
  dateBound_ = widest + metrics.horizontalAdvance(QStringLiteral("00"));
  return dateBound_;
}

// Works out a height without building the row, going from the cheapest test to the dearest.
// Suppose the sample has 200 for the body and 60 for the date, 260 together, and dateBound is 80:
// a body up to 180 is one line at once. One of 190 needs its date measured; at 65 there is room
// for 195, still one line. Only a wider body is wrapped and measured.
int PropertyLogSection::rowHeight(const PropertyLogEntity& log, int bodyAdvance, int& dateWidth, int width) {
  const RowMetrics& m = metricsFor(width);
  const bool italic = logType_ == LogType::expense && !log.amount;
  const int oneLine = m.height[log.resolvedAt ? 1 : 0][italic ? 1 : 0];
  // The date takes its own width beside the body; a body wider than what is left wraps, up to two lines.
  if (bodyAdvance <= m.bodyWidth + m.dateWidth - dateBound()) return oneLine;
  if (dateWidth < 0) {
    int y = 0, mo = 0, d = 0;
    log.createdAt.date(y, mo, d);
    // Rows of the same day share one measured date. Month and day stay below 100, so two different
    // days cannot get the same key: month 3 and day 7 add 307 to the year's part.
    const int day = y * 10000 + mo * 100 + d;
    auto date = dateAdvance_.find(day);
    if (date == dateAdvance_.end())
      date = dateAdvance_.insert(day, QFontMetrics(appFont(kDateFont)).horizontalAdvance(formatAppDate(log.createdAt)));
    dateWidth = *date;
  }
  const int room = m.bodyWidth + m.dateWidth - dateWidth;
  if (bodyAdvance <= room) return oneLine;
  // Rows with the same text and the same room share one measurement.
  const QPair<QString, int> key(logBody(log, logType_), room);
  auto wrapped = bodyWrapped_.find(key);
  if (wrapped == bodyWrapped_.end()) wrapped = bodyWrapped_.insert(key, wrappedHeight(appFont(kBodyFont), key.first, room));
  // With one line at 18 and the limit at 38, a body wrapped to 36 adds 18 to the row, and one of
  // 54 is cut to 38 and adds 20.
  return oneLine + std::min(*wrapped, m.bodyMaximum) - m.bodyOneLine;
}

// Carries out a choice from a row's menu; the values are the keys set in buildRow, and an unknown
// one does nothing. The toggle goes by the log as it was when the row was built. The list is not
// changed here: the row changes when the bloc sends its next state.
void PropertyLogSection::onMenu(const PropertyLogEntity& log, const QString& value) {
  if (!bloc_ || bloc_->isClosed()) return;
  if (value == "toggle") {
    if (log.resolvedAt) bloc_->add(ReopenPropertyLog{log.logId, propertyId_, logType_});
    else bloc_->add(ResolvePropertyLog{log.logId, propertyId_, logType_});
  } else if (value == "edit") {
    openSheet(log);
  } else if (value == "delete") {
    bloc_->add(DeletePropertyLog{log.logId, propertyId_, logType_});
  }
}

// Starts the sheet and returns at once. The coroutine holds its own share of the bloc and copies
// of the ids, so the answer can still be handled if this section goes away meanwhile.
void PropertyLogSection::openSheet(std::optional<PropertyLogEntity> entry) {
  (void)submitPropertyLogSheet(bloc_, this, std::move(entry), logType_, propertyId_, userId_, env_);
}

}  // namespace tenvora
