/*
 * A form for entering several new logs at once or editing one, and the two coroutines that show it
 * and pass the result to the bloc. The model holds the rows, and text controllers hold what is
 * being typed. Each change of the rows therefore runs in a fixed order: read the controllers into
 * the model, change the model, rebuild the widgets from it. Saving checks the fields and the
 * model, then hands the logs to a callback that closes the sheet and lets the waiting coroutine go
 * on.
 */
#include "features/details/presentation/logs/PropertyLogSheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/OptionChip.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/ui/widgets/WrapLayout.h"
#include "features/property/presentation/PropertyLogBloc.h"

namespace tenvora {

// model_ reads from in_, as inputs has been moved from by then; in_ therefore has to be declared
// before model_ in the class.
PropertyLogSheet::PropertyLogSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), model_(in_.logType, in_.entry) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  const bool expense = in_.logType == LogType::expense;
  auto* save = new CraftedButton({.label = UiString("save"),
                                  .onPressed = [this] { this->save(); },
                                  .icon = icons::check(),
                                  .iconColor = [] { return theme().onPrimary; },
                                  .backgroundColor = [] { return theme().primary; },
                                  .labelColor = [] { return theme().onPrimary; }});
  save->setObjectName("logSheetSave");
  setDefaultAction(this, save);
  // The title with its save action stays in view above the rows (a sheet pins it); the rows scroll.
  header_ = new SectionCard({.title = UiString(model_.isEdit() ? "editDetails" : expense ? "addExpense" : "addIssue"),
                             .icon = expense ? icons::payments() : icons::warning(),
                             .showDivider = true,
                             .headerTrailing = {save}});
  column->addWidget(header_);
  // Only what is inside body_ is thrown away by rebuild; the header and its save button live as
  // long as the sheet.
  body_ = new QWidget;
  column->addWidget(body_);
  new QVBoxLayout(body_);
  body_->layout()->setContentsMargins(12, 8, 12, 12);
  rebuild();
}

PropertyLogSheet::~PropertyLogSheet() = default;

// Copies the typed text into the model. It has to run before the model's rows are added to or
// removed, while controller i still belongs to row i. The order of title, description and amount
// is the one rebuild creates them in.
void PropertyLogSheet::readControllers() {
  auto& rows = model_.rows();
  for (size_t i = 0; i < rows.size() && i < controllers_.size(); ++i) {
    rows[i].title = controllers_[i][0]->text();
    rows[i].description = controllers_[i][1]->text();
    rows[i].amount = controllers_[i][2]->text();
  }
}

// Makes the body anew from the model. Text that was typed but not yet read by readControllers is
// lost, so callers read it first.
void PropertyLogSheet::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(body_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // rebuild is often called from a click on one of these very widgets, so they may not be
      // deleted on the spot. They are hidden because they stay children of body_ until the event
      // loop gets to them.
      w->hide();
      w->deleteLater();
    }
    // takeAt hands over the layout item alone; the widget in it is released separately above.
    delete item;
  }
  for (auto& c : controllers_)
    for (auto* t : c) t->deleteLater();
  controllers_.clear();
  const bool expense = in_.logType == LogType::expense;

  layout->addWidget(newTextView(UiString(expense ? "expenses" : "commonIssues"), appFont(14, 700),
                                 [] { return theme().onSurface; }));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  for (const char* key : LogSheetModel::presetKeys(in_.logType)) {
    // The model knows a preset by its translated caption, so this has to be the same text that
    // togglePreset passes on.
    const QString caption = uiText(key);
    auto* chip = new OptionChip(caption, {}, model_.isPresetSelected(caption), [this, k = QString(key)] {
      togglePreset(k);
    });
    chip->setObjectName(QStringLiteral("preset_%1").arg(key));
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QString());
  layout->addWidget(divider);

  auto& rows = model_.rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each row gets all three controllers, even an issue, which shows no amount field. That lets
    // readControllers use the indexes 0 to 2 without asking for the type; an issue's amount is
    // just read back as it was.
    std::array<TextController*, 3> c{new TextController(rows[i].title, this), new TextController(rows[i].description, this),
                                     new TextController(rows[i].amount, this)};
    controllers_.push_back(c);
    auto* rowCard = new SurfaceBox;
    rowCard->setFill([] { return panelFillColor(); });
    rowCard->setRadii(CornerRadii::all(12));
    auto* rowColumn = new QVBoxLayout(rowCard);
    rowColumn->setContentsMargins(8, 8, 8, 8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new CraftedTextField({.controller = c[0],
                                        .hint = UiString(expense ? "expenseDescription" : "issueTitle"),
                                        .validator = [](const QString& t) -> std::optional<QString> {
                                          // A title of nothing but spaces counts as missing.
                                          if (t.trimmed().isEmpty()) return uiText("required");
                                          return std::nullopt;
                                        }});
    title->setObjectName(QStringLiteral("logTitle%1").arg(i));
    titleRow->addWidget(title, 1);
    // An edit concerns a single existing log, so the buttons to remove and add rows are left out.
    if (!model_.isEdit()) {
      auto* remove = new CraftedButton({.onPressed =
                                            [this, i] {
                                              readControllers();
                                              model_.removeRow(int(i));
                                              rebuild();
                                            },
                                        .icon = icons::close(),
                                        .iconColor = [] { return theme().error; },
                                        .transparent = true});
      titleRow->addWidget(remove);
    }
    rowColumn->addLayout(titleRow);
    rowColumn->addWidget(new CraftedTextField({.controller = c[1], .hint = UiString("description")}));
    if (expense) {
      auto* amount = new CraftedTextField({.controller = c[2],
                                           .hint = UiString("amount"),
                                           .suffixText = in_.env.baseCurrencyCode(),
                                           .keyboardType = Qt::ImhFormattedNumbersOnly,
                                           .inputFormatter = formatterValidator<AmountInputFormatter>(),
                                           .validator = [](const QString& t) -> std::optional<QString> {
                                             // An empty amount is accepted and means the cost is
                                             // not known; the list then shows the log as
                                             // "costUnknown". Anything else has to parse as a
                                             // number.
                                             if (!t.trimmed().isEmpty() && !parseLogAmount(t))
                                               return uiText("invalidAmount");
                                             return std::nullopt;
                                           }});
      amount->setObjectName(QStringLiteral("logAmount%1").arg(i));
      rowColumn->addWidget(amount);
    }
    layout->addWidget(rowCard);
  }
  if (!model_.isEdit()) {
    auto* add = new CraftedButton({.label = UiString(expense ? "addCustomExpense" : "addIssue"),
                                   .onPressed = [this] { addRow(); },
                                   .icon = icons::add(),
                                   .iconColor = [] { return theme().primary; },
                                   .labelColor = [] { return theme().primary; },
                                   .transparent = true});
    add->setObjectName("logSheetAddRow");
    layout->addWidget(add, 0, Qt::AlignLeft);
  }
}

// Takes the key of a preset and not its caption, and translates it at the moment of the click.
void PropertyLogSheet::togglePreset(const QString& key) {
  readControllers();
  model_.togglePreset(uiText(key));
  rebuild();
}

void PropertyLogSheet::addRow() {
  readControllers();
  model_.addEmptyRow();
  rebuild();
}

// Returns true if the logs were handed on. On false the callback is not run, so the sheet stays
// open with the text as typed.
bool PropertyLogSheet::save() {
  readControllers();
  // Kept in a variable and tested only below, so that a failed field does not keep the model's own
  // check from running.
  const bool fieldsOk = validateFields(body_->findChildren<CraftedTextField*>());
  errors_ = model_.validate();
  // The time is taken once for the whole call, so all logs saved together get the same one. Ids
  // are passed as a function because several logs need one each.
  auto logs = model_.save(in_.propertyId, in_.userId, in_.env.now(), [this] { return in_.env.makeId(); });
  if (!fieldsOk || !logs) return false;
  if (in_.onSaved) in_.onSaved(std::move(*logs));
  return true;
}

QCoro::Task<std::optional<std::vector<PropertyLogModel>>> showPropertyLogSheet(
    QWidget* context, std::optional<PropertyLogEntity> entry, LogType logType, std::string propertyId,
    std::string userId, LogEnvironment env) {
  // Shared by the callback in the sheet and this coroutine, so it does not matter which of the two
  // is gone first.
  auto result = std::make_shared<std::optional<std::vector<PropertyLogModel>>>();
  auto* sheet = new PropertyLogSheet({.entry = std::move(entry),
                                      .logType = logType,
                                      .propertyId = std::move(propertyId),
                                      .userId = std::move(userId),
                                      .env = std::move(env)});
  QPointer<PropertyLogSheet> guard(sheet);
  sheet->setOnSaved([guard, result](std::vector<PropertyLogModel> logs) {
    *result = std::move(logs);
    // The result is stored before the route is closed, since closing is what wakes the coroutine
    // that reads it.
    if (guard) closeTopRoute(guard, QVariant(true));
  });
  SheetOptions options;  // a named local: g++ 12 destroys temporaries inside a co_await twice
  options.top = sheet->header();
  const std::optional<QVariant> closed = co_await showAppBottomSheet(sheet, context, options);
  // Leaving the sheet without saving ends here, with no value for the caller.
  if (!closed || !*result) co_return std::nullopt;
  co_return *result;
}

// All parameters are taken by value: the caller does not wait, and references to its variables
// would not outlast the first co_await.
QCoro::Task<> submitPropertyLogSheet(std::shared_ptr<PropertyLogBloc> bloc, QWidget* context,
                                     std::optional<PropertyLogEntity> entry, LogType logType, std::string propertyId,
                                     std::string userId, LogEnvironment env) {
  const bool edit = entry.has_value();
  auto logs = co_await showPropertyLogSheet(context, entry, logType, propertyId, userId, env);
  // The sheet can stay open for long, and the section closes the bloc when it is destroyed. The
  // shared pointer keeps the object alive but not open, so this has to be asked after the wait.
  if (!logs || logs->empty() || !bloc || bloc->isClosed()) co_return;
  // Each log is an event of its own: three new rows send three AddPropertyLog events.
  for (auto& log : *logs) {
    if (edit) bloc->add(UpdatePropertyLog{std::move(log)});
    else bloc->add(AddPropertyLog{std::move(log)});
  }
}

}  // namespace tenvora
