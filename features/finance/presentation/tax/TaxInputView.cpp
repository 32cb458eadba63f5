/*
 * Builds the tax input cards from the worksheet and sends what the user changes back to it. The
 * worksheet holds the values; the widgets and text controllers only show them and can be thrown
 * away. Edits made here go through apply(), which changes the worksheet and then either refreshes
 * texts in place or builds new cards. Changes that add, remove or swap fields must be structural,
 * since refreshValues() only fills widgets that exist. rebuild() creates the controllers before
 * the cards that use them and calls refreshValues() last, because the computed totals, sliders and
 * row errors are filled in there.
 */
#include "features/finance/presentation/tax/TaxInputView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/PatternInputFormatter.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/SegmentedToggle.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/cards/RoundedContainer.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "features/finance/domain/tax/TaxInputFormatters.h"
#include "features/finance/presentation/tax/TaxIcons.h"
#include "features/finance/presentation/tax/TaxViewParts.h"

namespace tenvora {

using namespace taxview;

namespace {
constexpr int kSliderSteps = 12;  // 0..60 in steps of 5
// Used both ways: a slider step times 5 is the value sent to the worksheet, and a value divided by
// 5 is the step shown. Step 7 stands for 35, and the top step 12 for 60.
constexpr int kSliderStep = 5;
constexpr int kRemoveButtonWidth = 36;
}  // namespace

// The text controllers of one build of the cards; they live with that build's widgets.
struct TaxInputView::Controllers {
  // These five exist in every build, even when the card that shows them is left out, so
  // refreshValues() can write to them without null checks.
  TextController* income = nullptr;
  TextController* expenses = nullptr;
  TextController* standardRate = nullptr;
  TextController* corporateRate = nullptr;
  TextController* flatRate = nullptr;
  struct Row {
    TextController* min = nullptr;
    TextController* max = nullptr;
    TextController* rate = nullptr;
    TextController* last = nullptr;
  };
  // One entry per worksheet bracket row at the time of the build, also when the bracket editor is
  // not shown. rows_ is then empty, which is why refreshValues() checks the two sizes apart.
  std::vector<Row> rows;
};

// sheet_ is bound through o_, after options has been moved from, so o_ must stay declared before
// sheet_. The worksheet pointer must not be null, and the worksheet must outlive this view, which
// keeps a reference to it.
TaxInputView::TaxInputView(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), sheet_(*o_.worksheet) {
  // The icons must be registered before rebuild() asks for any of them.
  ensureTaxIcons();
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// Defined here and not in the header, because unique_ptr needs the full Controllers type to delete
// it.
TaxInputView::~TaxInputView() = default;

// Nulls the plain pointers into the old cards, which deleting the widgets would not do. A null
// also tells refreshValues() and users of the getters that a field is not part of the current
// build, so a new widget pointer must be added here too.
void TaxInputView::clearRefs() {
  periodPicker_ = nullptr;
  ownerToggle_ = deductionToggle_ = methodToggle_ = modeToggle_ = nullptr;
  incomeField_ = expensesField_ = standardRateField_ = corporateRateField_ = flatRateField_ = nullptr;
  taxableText_ = additionalTotalText_ = standardDeductionText_ = nullptr;
  itemizedOnlyChip_ = nullptr;
  noteText_ = nullptr;
  rows_.clear();
  addBracketButton_ = addExpenseButton_ = nullptr;
  expenseRows_.clear();
}

void TaxInputView::rebuild() {
  // The old cards stay alive until the event loop deletes them, so they are hidden and taken out
  // of the layout now; otherwise both sets could show for a moment.
  if (content_) {
    content_->hide();
    column_->removeWidget(content_);
    content_->deleteLater();
  }
  clearRefs();
  auto* content = new QWidget(this);
  // This replaces only the struct of pointers. The old controllers are children of the old content
  // widget, so they last until the old fields that use them are released too.
  controllers_ = std::make_unique<Controllers>();
  const auto controller = [content](const QString& text) { return new TextController(text, content); };
  controllers_->income = controller(sheet_.incomeField());
  controllers_->expenses = controller(sheet_.propertyExpensesField());
  controllers_->standardRate = controller(sheet_.standardRateField());
  controllers_->corporateRate = controller(sheet_.corporateRateField());
  controllers_->flatRate = controller(sheet_.flatRateField());
  for (const auto& row : sheet_.bracketEditorRows()) {
    controllers_->rows.push_back({controller(row.min), controller(row.max), controller(row.rate),
                                  controller(sheet_.useDeductionTable() ? row.deduction : row.sliceTax)});
  }

  auto* cards = new QVBoxLayout(content);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(12);
  cards->addWidget(periodCard());
  cards->addWidget(taxpayerCard());
  cards->addWidget(incomeCard());
  cards->addWidget(expensesCard());
  // Individuals choose between brackets and a flat rate; a corporate owner gets a single rate
  // field instead. The owner toggle therefore has to rebuild.
  if (sheet_.ownerType() == OwnerType::individual) cards->addWidget(methodCard());
  else cards->addWidget(corporateCard());
  content_ = content;
  column_->addWidget(content);
  refreshValues();
}

// Makes the change first, so what is shown next is what the worksheet made of it. Pass structural
// when the change alters which controls exist or how many rows there are. Typing is not
// structural, which keeps the field being typed in alive.
void TaxInputView::apply(const std::function<void(TaxWorksheet&)>& change, bool structural) {
  change(sheet_);
  if (structural) rebuild();
  else refreshValues();
}

// Writes every controller, then the widgets that exist in this build. The toggles, the period
// picker and the expense rows are not touched; they take their state while building, so if the
// worksheet changes them from elsewhere, rebuild() is needed.
void TaxInputView::refreshValues() {
  if (!controllers_) return;
  auto& c = *controllers_;
  c.income->setText(sheet_.incomeField());
  c.expenses->setText(sheet_.propertyExpensesField());
  c.standardRate->setText(sheet_.standardRateField());
  c.corporateRate->setText(sheet_.corporateRateField());
  c.flatRate->setText(sheet_.flatRateField());
  const auto& rows = sheet_.bracketEditorRows();
  // Read below with the row index, so the worksheet must return one entry per bracket row; an
  // empty entry means the row has no error.
  const auto errors = sheet_.bracketRowErrors();
  // Stops at the shorter list; a row added without a rebuild has no controllers to write to.
  for (size_t i = 0; i < rows.size() && i < c.rows.size(); ++i) {
    c.rows[i].min->setText(rows[i].min);
    c.rows[i].max->setText(rows[i].max);
    c.rows[i].rate->setText(rows[i].rate);
    c.rows[i].last->setText(sheet_.useDeductionTable() ? rows[i].deduction : rows[i].sliceTax);
    if (i < rows_.size()) {
      auto& views = rows_[i];
      if (views.slider) {
        // Without the blocker, setValue() would emit valueChanged and the handler would hand the
        // rounded value back to the worksheet. A row value of 37 divided by 5 rounds to step 7, so
        // 35 would be stored. A value of 75 gives 15, which the slider holds at 12, while the
        // label still reads 75%.
        const QSignalBlocker quiet(views.slider);
        views.slider->setValue(int(std::lround(rows[i].slider / kSliderStep)));
      }
      if (views.sliderLabel) views.sliderLabel->setPlainText(QString::number(std::lround(rows[i].slider)) + u'%');
      if (views.error) {
        views.error->setPlainText(errors[i].value_or(QString()));
        views.error->setVisible(errors[i].has_value());
      }
    }
  }
  const auto money = [this](double amount) { return sheet_.formatTaxMoney(amount); };
  // The minus is put in front of the formatted text, so a total of 250 stays positive in the
  // worksheet and only reads as a deduction here.
  if (additionalTotalText_) additionalTotalText_->setPlainText(QStringLiteral("- ") + money(sheet_.additionalExpensesTotal()));
  if (standardDeductionText_) standardDeductionText_->setPlainText(QStringLiteral("- ") + money(sheet_.deductibleExpenses()));
  if (taxableText_) taxableText_->setPlainText(money(sheet_.taxableIncome()));
}

QWidget* TaxInputView::periodCard() {
  const DateRange range{sheet_.periodStart(), sheet_.periodEnd()};
  periodPicker_ = new CraftedDatePicker({.mode = CraftedDatePickerMode::range,
                                         .initialRange = range,
                                         .onRangeChanged =
                                             [this](const DateRange& picked) {
                                               apply([&](TaxWorksheet& s) { s.setPeriod(picked.start, picked.end); });
                                             },
                                         .hint = UiString(QStringLiteral("selectTaxPeriod")),
                                         .firstDate = DateTime::local(2000, 1, 1),
                                         .lastDate = DateTime::local(2100, 1, 1)});
  return taxCard(translate(QStringLiteral("taxPeriod")), {periodPicker_});
}

QWidget* TaxInputView::taxpayerCard() {
  // Index 0 is individual and 1 is corporate, in the label order; the selected value and onChanged
  // must agree on it. The change is structural because the deduction block and the last card
  // depend on the owner.
  ownerToggle_ = new SegmentedToggle(
      {.labels = {"individual", "corporate"},
       .selected = sheet_.ownerType() == OwnerType::individual ? 0 : 1,
       .onChanged = [this](int i) {
         apply([&](TaxWorksheet& s) { s.setOwnerType(i == 0 ? OwnerType::individual : OwnerType::corporate); }, true);
       }});
  return taxCard(translate(QStringLiteral("taxpayerType")), {ownerToggle_});
}

// The currency symbol is read while building, so a new currency shows beside the field after the
// next rebuild(). The formatter is only attached to a field that can be edited.
CraftedTextField* TaxInputView::amountField(TextController* controller, std::function<void(const QString&)> onChanged,
                                            bool enabled) {
  return new CraftedTextField({.controller = controller,
                               .suffixText = QString::fromStdString(sheet_.currency().symbol),
                               .enabled = enabled,
                               .keyboardType = Qt::ImhFormattedNumbersOnly,
                               .inputFormatter = enabled ? formatterValidator<AmountInputFormatter>() : nullptr,
                               .onChanged = std::move(onChanged),
                               .textAlign = Qt::AlignRight,
                               .contentPadding = {12, 14, 12, 14}});
}

// Stores the text through its own textEdited connection rather than the field's onChanged, so that
// storing and validating happen in a fixed order. textEdited comes from the user's typing and not
// from setText(), so texts written by refreshValues() do not start another round.
CraftedTextField* TaxInputView::percentField(TextController* controller,
                                             std::function<void(const QString&)> onChanged) {
  auto* field = new CraftedTextField({.controller = controller,
                                      .suffixText = QStringLiteral("%"),
                                      .keyboardType = Qt::ImhDigitsOnly,
                                      .inputFormatter = formatterValidator<AsciiDigitsInputFormatter>(),
                                      .validator = TaxWorksheet::validatePercentField,
                                      .textAlign = Qt::AlignRight,
                                      .contentPadding = {12, 14, 12, 14}});
  // After the field's own handler has stored the text; then "Exceeds 100%" shows under it.
  QObject::connect(field->lineEdit(), &QLineEdit::textEdited, field,
                   [field, onChanged = std::move(onChanged)](const QString& text) {
                     onChanged(text);
                     field->validate();
                   });
  // Checks the text the field starts with, so a message for a stored value is back after a
  // rebuild.
  field->validate();
  return field;
}

QWidget* TaxInputView::incomeCard() {
  const bool individual = sheet_.ownerType() == OwnerType::individual;
  auto& c = *controllers_;
  incomeField_ = amountField(c.income, [this](const QString& t) { apply([&](TaxWorksheet& s) { s.setIncomeText(t); }); });
  expensesField_ =
      amountField(c.expenses, [this](const QString& t) { apply([&](TaxWorksheet& s) { s.setPropertyExpensesText(t); }); });
  QList<QWidget*> body{labeledRow(translate(QStringLiteral("totalYearlyIncome")) + u':', incomeField_)};
  if (individual) body << deductionBlock();
  body << labeledRow(translate(QStringLiteral("propertyExpenses")) + u':', withLeadingText(QStringLiteral("-"), expensesField_));
  additionalTotalText_ = valueText();
  body << labeledRow(translate(QStringLiteral("additionalExpenses")) + u':', additionalTotalText_);
  if (sheet_.showsStandardDeduction()) {
    standardDeductionText_ = valueText();
    body << labeledRow(translate(QStringLiteral("standardDeduction")) + u':', standardDeductionText_);
  }
  body << divider();
  taxableText_ = valueText(700, [] { return theme().primary; });
  auto* taxableLabel = valueText(700, [] { return theme().primary; });
  taxableLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  taxableLabel->setPlainText(translate(QStringLiteral("taxableIncome")) + u':');
  body << pairRow(taxableLabel, taxableText_);
  return taxCard(translate(QStringLiteral("incomeAndExpenses")), body);
}

// Has three outcomes. Without a no-books allowance there is only the fixed chip, plus the note if
// there is one. With it the toggle appears, and the rate field and note follow only while standard
// is selected.
QWidget* TaxInputView::deductionBlock() {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(8);
  column->addWidget(titleText(translate(QStringLiteral("expenseDeductionMethod"))));
  const bool standard = sheet_.deductionMethod() == DeductionMethod::standard;
  column->addWidget(captionText(translate(standard ? QStringLiteral("applyStandardDeductionNoBooks")
                                                   : QStringLiteral("deductActualRecordedExpenses"))));
  const auto& note = sheet_.presumptiveNotes();
  if (sheet_.noBooksAllowance()) {
    // Structural, because switching adds or removes the rate field and changes the caption above,
    // which is set only while building.
    deductionToggle_ = new SegmentedToggle(
        {.labels = {"itemized", "standard"},
         .selected = standard ? 1 : 0,
         .onChanged = [this](int i) {
           apply([&](TaxWorksheet& s) { s.setDeductionMethod(i == 0 ? DeductionMethod::itemized : DeductionMethod::standard); },
                 true);
         }});
    column->addWidget(deductionToggle_);
    if (standard) {
      standardRateField_ = percentField(controllers_->standardRate, [this](const QString& t) {
        apply([&](TaxWorksheet& s) { s.setStandardRateText(t); });
      });
      column->addWidget(labeledRow(translate(QStringLiteral("standardRate")) + u':', standardRateField_));
      if (note) column->addWidget(noteBox(QString::fromStdString(*note)));
    }
  } else {
    itemizedOnlyChip_ = new RoundedContainer({.text = UiString(QStringLiteral("itemizedOnly")),
                                              .backgroundColor = [] { return chipSurfaceColor(); },
                                              .textColor = [] { return withOpacity(theme().onSurface, 0.6); },
                                              .fontSize = 13,
                                              .fontWeight = 600,
                                              .padding = {12, 6, 12, 6}});
    column->addWidget(itemizedOnlyChip_, 0, Qt::AlignLeft);
    if (note) column->addWidget(noteBox(QString::fromStdString(*note)));
  }
  return block;
}

QWidget* TaxInputView::noteBox(const QString& text) {
  auto* box = new SurfaceBox;
  box->setFill([] { return withOpacity(theme().primary, 0.08); });
  box->setRadii(CornerRadii::all(12));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  row->addWidget(new IconView(icons::info(), 18, [] { return theme().primary; }), 0, Qt::AlignTop);
  noteText_ = captionText(text);
  row->addWidget(noteText_, 1);
  return box;
}

// Shows the entries in worksheet order, or a centered text when there are none. Adding and editing
// are left to onEditExpense, which gets nullopt for a new entry; removing is done here on the
// worksheet.
QWidget* TaxInputView::expensesCard() {
  addExpenseButton_ = new CraftedButton({.label = UiString(QStringLiteral("addExpense")),
                                         .onPressed = [this] { if (o_.onEditExpense) o_.onEditExpense(std::nullopt); },
                                         .icon = icons::add(),
                                         .iconColor = [] { return theme().onPrimary; },
                                         .iconSize = 18,
                                         .backgroundColor = [] { return theme().primary; },
                                         .labelColor = [] { return theme().onPrimary; },
                                         .padding = {12, 6, 12, 6}});
  QList<QWidget*> body;
  const auto& expenses = sheet_.additionalExpenses();
  if (expenses.empty()) {
    auto* empty = captionText(translate(QStringLiteral("noAdditionalExpensesAdded")));
    empty->setAlignment(Qt::AlignCenter);
    body << empty;
  }
  for (size_t i = 0; i < expenses.size(); ++i) {
    // A copy, because the edit handler runs long after this loop, when the worksheet's list may
    // have changed. Remove needs just the id, which does not depend on the entry's position in the
    // list.
    const AdditionalExpense entry = expenses[i];
    if (i > 0) body << divider();
    auto* edit = iconButton(icons::edit(), [] { return theme().primary; },
                            [this, entry] { if (o_.onEditExpense) o_.onEditExpense(entry); });
    auto* remove = iconButton(icons::deleteItem(), [] { return material::red700(); }, [this, id = entry.id] {
      apply([&](TaxWorksheet& s) { s.removeAdditionalExpense(id); }, true);
    });
    expenseRows_.push_back({edit, remove});
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* description = bodyText(entry.description);
    line->addWidget(description, 1);
    auto* amount = valueText(700);
    amount->setPlainText(sheet_.formatTaxMoney(entry.amount));
    line->addWidget(amount);
    line->addWidget(edit);
    line->addWidget(remove);
    body << row;
  }
  return taxCard(translate(QStringLiteral("additionalGeneralExpenses")), body, {addExpenseButton_});
}

QWidget* TaxInputView::methodCard() {
  const bool flat = sheet_.calculationMethod() == IndividualCalculationMethod::flatRate;
  methodToggle_ = new SegmentedToggle(
      {.labels = {"taxBrackets", "flatRate"},
       .selected = flat ? 1 : 0,
       .onChanged = [this](int i) {
         apply([&](TaxWorksheet& s) {
           s.setCalculationMethod(i == 0 ? IndividualCalculationMethod::brackets : IndividualCalculationMethod::flatRate);
         }, true);
       }});
  return taxCard(translate(QStringLiteral("taxCalculationMethod")), {methodToggle_, flat ? flatRateBlock() : bracketEditor()});
}

QWidget* TaxInputView::flatRateBlock() {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(8);
  // The note needs both a note text and an individual flat rate from the worksheet; the rate field
  // itself is shown either way.
  if (sheet_.presumptiveNotes() && sheet_.individualFlatRate()) {
    noteText_ = captionText(QString::fromStdString(*sheet_.presumptiveNotes()));
    column->addWidget(noteText_);
  }
  flatRateField_ = percentField(controllers_->flatRate, [this](const QString& t) {
    apply([&](TaxWorksheet& s) { s.setFlatRateText(t); });
  });
  column->addWidget(labeledRow(translate(QStringLiteral("flatTaxRate")) + u':', flatRateField_));
  return block;
}

QWidget* TaxInputView::bracketEditor() {
  const bool custom = !sheet_.useDeductionTable();
  auto* editor = new QWidget;
  auto* column = new QVBoxLayout(editor);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(10);

  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(titleText(translate(QStringLiteral("taxBracketSource"))));
  // The source line of the default configuration stays English, like the rule notes.
  titles->addWidget(captionText(custom ? translate(QStringLiteral("usingCustomTaxBrackets"))
                                       : QStringLiteral("Using the latest tax brackets for ") +
                                             sheet_.countryDisplayName()));
  headerRow->addLayout(titles, 1);
  modeToggle_ = new SegmentedToggle(
      {.labels = {"defaultConfig", "custom"},
       .selected = custom ? 1 : 0,
       .onChanged = [this](int i) { apply([&](TaxWorksheet& s) { s.setUseDeductionTable(i == 0); }, true); }});
  modeToggle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  headerRow->addWidget(modeToggle_, 0, Qt::AlignVCenter);
  column->addWidget(header);

  // Must run in ascending order, because each call appends to rows_ and refreshValues() matches
  // rows_[i] with worksheet row i.
  for (int i = 0; i < int(sheet_.bracketEditorRows().size()); ++i) column->addWidget(bracketRow(i));
  if (custom) {
    addBracketButton_ = new CraftedButton({.label = UiString(QStringLiteral("addBracket")),
                                           .onPressed = [this] { apply([](TaxWorksheet& s) { s.addBracketRow(); }, true); },
                                           .icon = icons::add(),
                                           .iconColor = [] { return theme().primary; },
                                           .height = 40,
                                           .fullWidth = true,
                                           .outlined = true});
    column->addWidget(addBracketButton_);
  }
  return editor;
}

// Builds one row and appends its widgets to rows_. The handlers keep the index by value, which is
// right only until rows are added or removed; those changes rebuild, so each row gets handlers
// with its new index.
QWidget* TaxInputView::bracketRow(int index) {
  const bool custom = !sheet_.useDeductionTable();
  const int count = int(sheet_.bracketEditorRows().size());
  // In custom mode the lower end of the first row and the upper end of the last stay locked. With
  // three rows, row 0 can change max, row 1 both and row 2 min; a single row is first and last at
  // once, so neither limit can be edited and it gets no remove button.
  const bool first = index == 0;
  const bool last = index == count - 1;
  auto& c = controllers_->rows[index];
  BracketRowViews views;

  enum class Filter { none, amount, rate };
  const auto field = [](TextController* controller, bool editable, Filter filter,
                        std::function<void(const QString&)> onChanged, QString suffix = {},
                        CraftedTextField::Validator validator = {}) {
    QValidator* formatter = nullptr;
    if (editable && filter == Filter::amount) formatter = formatterValidator<AmountInputFormatter>();
    if (editable && filter == Filter::rate) formatter = formatterValidator<BracketRateInputFormatter>();
    return new CraftedTextField({.controller = controller,
                                 .suffixText = std::move(suffix),
                                 .enabled = editable,
                                 .keyboardType = Qt::ImhFormattedNumbersOnly,
                                 .inputFormatter = formatter,
                                 .validator = std::move(validator),
                                 .onChanged = std::move(onChanged),
                                 .textAlign = Qt::AlignRight,
                                 .fontSize = 13,
                                 .contentPadding = {8, 14, 8, 14}});
  };
  views.min = field(c.min, custom && !first, Filter::amount,
                    [this, index](const QString& t) { apply([&](TaxWorksheet& s) { s.setBracketMinText(index, t); }); });
  views.max = field(c.max, custom && !last, Filter::amount,
                    [this, index](const QString& t) { apply([&](TaxWorksheet& s) { s.setBracketMaxText(index, t); }); });
  views.rate = field(c.rate, custom, Filter::rate, {}, QStringLiteral("%"), TaxWorksheet::validateBracketValue);
  auto* rate = views.rate;
  QObject::connect(rate->lineEdit(), &QLineEdit::textEdited, rate, [this, index, rate](const QString& text) {
    apply([&](TaxWorksheet& s) { s.setBracketRateText(index, text); });
    rate->validate();
  });
  if (custom) rate->validate();  // a refused rate keeps its message across a rebuild
  views.lastField = field(c.last, false, Filter::none, {});

  auto* fields = new QHBoxLayout;
  fields->setSpacing(6);
  fields->addWidget(new CaptionedField(translate(QStringLiteral("min")), views.min), 3);
  auto* dash = bodyText(QStringLiteral("-"));
  fields->addWidget(dash, 0, Qt::AlignBottom);
  fields->addWidget(new CaptionedField(translate(QStringLiteral("max")), views.max), 3);
  fields->addWidget(new CaptionedField(translate(QStringLiteral("ratePercent")), views.rate), 2);
  fields->addWidget(new CaptionedField(translate(custom ? QStringLiteral("taxOnSlice") : QStringLiteral("deduction")),
                                       views.lastField),
                    3);

  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addLayout(fields);
  if (custom) {
    auto* sliderRow = new QHBoxLayout;
    views.slider = new QSlider(Qt::Horizontal);
    views.slider->setRange(0, kSliderSteps);
    views.slider->setPageStep(1);
    views.slider->setTickPosition(QSlider::NoTicks);
    // The first position is set later with signals blocked, so building a row sends nothing to the
    // worksheet. Moving to step 7 sends 35, and the refresh that follows shows the row's rate and
    // label again.
    QObject::connect(views.slider, &QSlider::valueChanged, views.slider, [this, index](int step) {
      apply([&](TaxWorksheet& s) { s.setBracketSlider(index, step * kSliderStep); });
    });
    views.sliderLabel = valueText(600);
    views.sliderLabel->setMinimumWidth(40);
    sliderRow->addWidget(views.slider, 1);
    sliderRow->addWidget(views.sliderLabel);
    if (!first && !last) {
      views.removeButton = iconButton(icons::deleteItem(), [] { return material::red700(); }, [this, index] {
        apply([&](TaxWorksheet& s) { s.removeBracketRow(index); }, true);
      });
      sliderRow->addWidget(views.removeButton);
    } else {
      // Keeps the space of the missing button, so the first and last sliders end where the others
      // do.
      sliderRow->addSpacing(kRemoveButtonWidth);
    }
    column->addLayout(sliderRow);
  }
  views.error = new TextView(QString(), appFont(13, 600), [] { return theme().error; });
  views.error->setWordWrap(true);
  // Hidden until refreshValues() finds an error for this row.
  views.error->hide();
  column->addWidget(views.error);
  rows_.push_back(views);
  return row;
}

// Stands in place of the method card for corporate owners, so there are no bracket widgets in that
// build and rows_ stays empty.
QWidget* TaxInputView::corporateCard() {
  corporateRateField_ = percentField(controllers_->corporateRate, [this](const QString& t) {
    apply([&](TaxWorksheet& s) { s.setCorporateRateText(t); });
  });
  return taxCard(translate(QStringLiteral("corporateTaxRate")),
                 {captionText(translate(QStringLiteral("corporateTaxInfo"))),
                  labeledRow(translate(QStringLiteral("flatTaxRate")) + u':', corporateRateField_)});
}

}  // namespace tenvora
