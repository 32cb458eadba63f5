/*
 * Lets the user add units under a parent, singly or in bulk. The chooser closes its own sheet and
 * then either posts a creation event to the bloc or opens the bulk form in a new sheet. In the
 * form the controls write into model_, and the counters and the summary are redrawn from it, so
 * the model holds the truth and those widgets can be thrown away. The create button turns the
 * model into a request for the bloc and marks the form busy; the bloc's answer, heard through the
 * subscription, ends that state and closes the sheet or shows a toast.
 */
#include "features/property/presentation/catalogue/PropertyCreateForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/SegmentedToggle.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/widgets/CountSlider.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"

namespace tenvora {
namespace {
constexpr int kStepButton = 32;  // the least a pointer or a finger hits surely

// The form built last, by whichever chooser. QPointer turns null by itself when that form is
// deleted, so openedForm() gives null then and not a dangling pointer.
QPointer<PropertyCreateForm>& lastForm() {
  static QPointer<PropertyCreateForm> form;
  return form;
}

QString typeName(PropertyType t) { return QString::fromUtf8(enumName(t).data(), int(enumName(t).size())); }

TextView* text(UiString s, int size = 14, int weight = 400) {
  auto* v = newTextView(std::move(s), appFont(size, weight), [] { return theme().onSurface; });
  v->setTextFormat(Qt::PlainText);
  v->setWordWrap(true);
  return v;
}

QString countCaption(const QString& captionKey, int value) { return translate(captionKey) + ": " + QString::number(value); }

// "Caption: value", − and + buttons, and a slider over min..max. set(value, whole): whole redraws the rows,
// otherwise only the caption has changed with the value (a drag step).
QWidget* counter(const QString& captionKey, int value, int min, int max, std::function<void(int, bool)> set) {
  auto* box = new QWidget;
  box->setObjectName("counter_" + captionKey);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(16, 4, 16, 4);
  auto* row = new QHBoxLayout;
  TextView* caption = text([captionKey, value] { return countCaption(captionKey, value); }, 14, 600);
  caption->setObjectName("caption");
  row->addWidget(caption, 1);
  // Both buttons work from the value captured when the row was built, so a press needs a full
  // redraw (whole = true) to give them the new one. At value 3, + sets 4; without the redraw the
  // next press would set 4 again.
  auto* minus = new CraftedButton({.label = "−", .onPressed = [set, value] { set(value - 1, true); }, .disabled = value <= min,
                                   .tooltip = UiString("decrease")});
  auto* plus = new CraftedButton({.label = "+", .onPressed = [set, value] { set(value + 1, true); }, .disabled = value >= max,
                                  .tooltip = UiString("increase")});
  minus->setObjectName("decrease");
  plus->setObjectName("increase");
  for (CraftedButton* b : {minus, plus}) b->setMinimumSize(kStepButton, kStepButton);
  row->addWidget(minus);
  row->addWidget(plus);
  col->addLayout(row);
  QPointer<TextView> shown(caption);
  auto* slider = new CountSlider(
      min, max, value,
      [set, shown, captionKey](int v) {
        // During a drag the caption is changed in place, since a redraw would replace the slider
        // under the pointer. The buttons keep the old value until the second callback asks for the
        // full redraw.
        if (shown) shown->setUiText([captionKey, v] { return countCaption(captionKey, v); });
        set(v, false);
      },
      [set](int v) { set(v, true); });
  slider->setObjectName("slider");
  col->addWidget(slider);
  return box;
}

}  // namespace

// Maps the kind to add to the level the form works on, which is the parent's: floors are added on
// a building, rooms on a floor. Site and building share the site level, whose form also names the
// building. The result is never room; the return after the switch covers values outside the enum.
PropertyType bulkFormLevelFor(PropertyType typeToAdd) {
  switch (typeToAdd) {
    case PropertyType::site:
    case PropertyType::building: return PropertyType::site;
    case PropertyType::floor: return PropertyType::building;
    case PropertyType::room: return PropertyType::floor;
  }
  return PropertyType::site;
}

namespace {

// Copies the floors directly under the building out of the bloc's current state. Without a bloc,
// without a parent id, or while the state is anything but PropertiesLoaded, the list is empty. The
// form takes it once, at construction, so floors loaded later do not reach the model this way.
std::vector<PropertyModel> existingFloorsOf(const std::shared_ptr<PropertyBloc>& bloc, const std::optional<std::string>& building) {
  std::vector<PropertyModel> out;
  if (!bloc || !building) return out;
  if (const auto* loaded = std::get_if<PropertiesLoaded>(&bloc->state()))
    for (const auto& p : loaded->properties)
      if (p.propertyType == std::optional<std::string>("floor") && p.parentId == building) out.push_back(p);
  return out;
}

}  // namespace

// existingFloorsOf reads the bloc parameter that bloc_ moves from, so model_ has to stay declared
// before bloc_ in the class: members are initialised in declaration order, and a moved-from
// pointer would give an empty floor list.
PropertyCreateForm::PropertyCreateForm(std::optional<std::string> parentId, PropertyType level,
                                       std::shared_ptr<PropertyBloc> bloc,
                                       std::function<void(QWidget*, std::function<void()>)> showInterstitial, QWidget* parent)
    : QWidget(parent),
      model_(parentId, level, level == PropertyType::building ? existingFloorsOf(bloc, parentId) : std::vector<PropertyModel>{}),
      bloc_(std::move(bloc)),
      showInterstitial_(std::move(showInterstitial)) {
  setObjectName("propertyCreateForm");
  lastForm() = this;
  // In a sheet the summary and the button row stay in view above and below the scrolling body.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  summaryBox_ = new QWidget;
  new QVBoxLayout(summaryBox_);
  outer->addWidget(summaryBox_);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  buildBody(column);
  column->addStretch(1);
  outer->addWidget(body, 1);
  foot_ = new QWidget;
  foot_->setObjectName("createFoot");
  auto* footRow = new QHBoxLayout(foot_);
  footRow->setContentsMargins(8, 8, 8, 8);
  createButton_ = new CraftedButton({.label = UiString("create"), .onPressed = [this] { create(); }, .icon = icons::add(),
                                     .fullWidth = true});
  createButton_->setObjectName("createButton");
  footRow->addWidget(createButton_);
  outer->addWidget(foot_);
  rebuildSummary();

  // The token lets the listener tell that the form is gone before it touches a member. States that
  // arrive while the form is not busy do not answer a request of this form and are passed over, as
  // are those from another source.
  std::weak_ptr<bool> alive = alive_;
  if (bloc_) {
    subscription_ = bloc_->listen([this, alive](const PropertyState& state) {
      if (alive.expired() || !busy_) return;
      if (sourceOf(state) != std::optional<std::string>(kMainCatalogueSource)) return;
      if (const auto* ok = std::get_if<PropertyOperationSuccess>(&state); ok && ok->operation == OperationType::create) {
        setBusy(false);
        // The interstitial gets close as a callback and may call it after the form is gone; the
        // QPointer makes the call do nothing then.
        QPointer<PropertyCreateForm> self(this);
        auto close = [self] {
          if (self) closeTopRoute(self);
        };
        if (showInterstitial_) showInterstitial_(this, close);
        else close();
      } else if (const auto* failure = std::get_if<PropertyFailure>(&state)) {
        setBusy(false);
        showToast(this, QString::fromStdString(failure->message), {.isError = true});
      }
    });
  }
}

void PropertyCreateForm::buildBody(QVBoxLayout* column) {
  const PropertyType level = model_.level();
  const char* description = level == PropertyType::site       ? "scaffoldSiteDescription"
                            : level == PropertyType::building ? "addBuildingDescription"
                            : level == PropertyType::floor    ? "createFloorDescription"
                                                              : nullptr;
  const PropertyType made = level == PropertyType::site ? PropertyType::building
                            : level == PropertyType::building ? PropertyType::floor
                                                              : PropertyType::room;
  const QColor tint = propertyTypeColor(made);
  column->addWidget(new IconView(made == PropertyType::building ? icons::building() : icons::room(), 96,
                                 [tint] { return tint; }), 0, Qt::AlignHCenter);
  if (description) {
    auto* d = text(UiString(QString::fromUtf8(description)));
    d->setAlignment(Qt::AlignCenter);
    column->addWidget(d);
  }
  // Nothing can be made below a room. Returning here leaves countsBox_ without a widget, which is
  // why rebuildRows() tests it first.
  if (level == PropertyType::room) {
    column->addWidget(text("bulkNotSupported"));
    return;
  }
  if (level == PropertyType::site) {
    QList<QWidget*> fields;
    if (!model_.parentId()) {
      fields << text("siteName", 14, 700);
      siteName_ = new QLineEdit;
      siteName_->setObjectName("siteName");
      applyOnTextRefresh(siteName_, [field = siteName_] { field->setPlaceholderText(translate("buildingWithoutSite")); });
      connect(siteName_, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.setSiteName(t);
        rebuildSummary();
      });
      fields << siteName_;
    }
    fields << text([] { return translate("buildingName") + " *"; }, 14, 700);
    buildingName_ = new QLineEdit;
    buildingName_->setObjectName("buildingName");
    applyOnTextRefresh(buildingName_, [field = buildingName_] { field->setPlaceholderText(translate("enterPropertyName")); });
    connect(buildingName_, &QLineEdit::textChanged, this, [this](const QString& t) {
      model_.setBuildingName(t);
      rebuildSummary();
    });
    fields << buildingName_;
    nameError_ = new TextView(QString(), appFont(12, 500), [] { return theme().error; });
    nameError_->setVisible(false);
    fields << nameError_;
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(16, 0, 16, 12);
    for (QWidget* w : fields) l->addWidget(w);
    column->addWidget(new SectionCard({.title = UiString(model_.parentId() ? "propertyDetails" : "siteAndBuilding"),
                                       .body = {box}}));
  }
  // At floor level one card holds the single counter. At site and building level fillRows() makes
  // its own cards, so countsBox_ goes into the column bare and without margins.
  if (level == PropertyType::floor) {
    countsBox_ = new QWidget;
    new QVBoxLayout(countsBox_);
    column->addWidget(new SectionCard({.title = UiString("bulkCreateRooms"), .body = {countsBox_}}));
    rebuildRows();
    return;
  }
  countsBox_ = new QWidget;
  new QVBoxLayout(countsBox_);
  countsBox_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(countsBox_);
  rowsBox_ = countsBox_;
  rebuildRows();
}

void PropertyCreateForm::refresh() {
  rebuildRows();
  rebuildSummary();
}

namespace {

// The object names from below `root` down to `w`: how the same control is found among rebuilt rows.
QStringList namePath(const QWidget* w, const QWidget* root) {
  // Unnamed widgets add an empty string, so the depth counts too. The + button of the floors
  // counter gives a path ending in counter_floors, increase, while the one for basements ends in
  // counter_basements, increase.
  QStringList path;
  for (; w && w != root; w = w->parentWidget()) path.prepend(w->objectName());
  return path;
}

QScrollArea* enclosingScrollArea(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}

}  // namespace

void PropertyCreateForm::rebuildRows() {
  if (!countsBox_) return;
  // A press on a counter redraws the rows under the pointer: the focus stays on that counter (it must
  // not slip into the name fields, where the next key would replace the name) and the sheet stays
  // scrolled where it was.
  QWidget* focused = QApplication::focusWidget();
  // Recorded before fillRows(), which discards the focused widget; afterwards its path is what
  // finds the successor.
  const QStringList focusPath = focused && countsBox_->isAncestorOf(focused) ? namePath(focused, countsBox_) : QStringList{};
  // The form itself takes the focus before the old rows are hidden, because Qt passes the focus of
  // a hidden widget on to the next one in the tab order.
  if (!focusPath.isEmpty()) setFocus(Qt::OtherFocusReason);
  QScrollArea* scroll = enclosingScrollArea(this);
  const int scrolled = scroll ? scroll->verticalScrollBar()->value() : 0;
  fillRows();
  // A layout shows a widget added under a visible parent through a queued call; showing it here
  // lets it take the focus just below. While the box is hidden, the rows appear along with it.
  if (countsBox_->isVisible())
    for (int i = 0; i < countsBox_->layout()->count(); ++i)
      if (QWidget* w = countsBox_->layout()->itemAt(i)->widget()) w->show();
  if (!focusPath.isEmpty()) {
    // Goes through the layout and not through the children of countsBox_: the replaced rows are
    // still children until deleteLater() takes effect, and can have the same paths. If the control
    // is now disabled or absent, nothing matches and the focus stays on the form.
    for (int i = 0; i < countsBox_->layout()->count(); ++i) {
      QWidget* top = countsBox_->layout()->itemAt(i)->widget();
      if (!top) continue;
      QList<QWidget*> candidates = top->findChildren<QWidget*>();
      candidates.prepend(top);
      for (QWidget* w : candidates)
        if (namePath(w, countsBox_) == focusPath && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
          w->setFocus(Qt::OtherFocusReason);
          break;
        }
    }
  }
  if (scroll) {
    QPointer<QScrollArea> area(scroll);
    const auto restore = [area, scrolled] {
      if (area) area->verticalScrollBar()->setValue(scrolled);
    };
    restore();
    QTimer::singleShot(0, scroll, restore);  // again once the new rows have their height
  }
}

void PropertyCreateForm::fillRows() {
  auto* layout = countsBox_->layout();
  // The call often comes from a button or slider in one of these rows, so deleting the widgets at
  // once would destroy the one whose handler is still running. takeAt() hands over the layout
  // item, and deleting that leaves the widget to deleteLater().
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // gone from the picture now; deleted once the event loop is back
      w->deleteLater();
    }
    delete item;
  }
  if (model_.level() == PropertyType::floor) {
    layout->addWidget(counter("roomsPerFloor", model_.floorRooms(), 1, 50, [this](int v, bool whole) {
      model_.setFloorRooms(v);
      // A finished change redraws rows and summary; a drag step redraws the summary alone, so that
      // the slider being dragged survives. The counters below follow the same split.
      whole ? refresh() : rebuildSummary();
    }));
    return;
  }
  const LevelCounts& c = model_.counts();
  auto* floorsBody = new QWidget;
  auto* fl = new QVBoxLayout(floorsBody);
  fl->addWidget(counter("floors", c.floors, 1, LevelCounts::kMaxFloors, [this](int v, bool whole) {
    model_.setFloors(v);
    whole ? refresh() : rebuildSummary();
  }));
  fl->addWidget(counter("basements", c.basements, 0, LevelCounts::kMaxBasements, [this](int v, bool whole) {
    model_.setBasements(v);
    whole ? refresh() : rebuildSummary();
  }));
  layout->addWidget(new SectionCard({.title = UiString("floorsAndBasements"), .body = {floorsBody}}));

  auto* roomsBody = new QWidget;
  auto* rl = new QVBoxLayout(roomsBody);
  rl->addWidget(text(c.equal ? "sameRoomCountDescription" : "customRoomCountDescription"));
  auto* modes = new SegmentedToggle({.labels = {"equal", "custom"},
                                     .selected = c.equal ? 0 : 1,
                                     .onChanged = [this](int i) {
                                       model_.setEqual(i != 1);  // nothing chosen counts as equal
                                       refresh();
                                     }});
  modes->setObjectName("roomMode");
  rl->addWidget(modes);
  if (c.equal) {
    rl->addWidget(counter("roomsPerFloor", c.roomsPerFloor, 1, LevelCounts::kMaxRoomsPerFloor, [this](int v, bool whole) {
      model_.setRoomsPerFloor(v);
      whole ? refresh() : rebuildSummary();
    }));
  } else {
    // One line per row of the model, addressed by its index i. The handlers hold that index and
    // the count from this build, so whatever changes the number of rows has to end in refresh().
    const auto rows = model_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
      const auto count = rows[std::size_t(i)].count;
      auto* rowBox = new QWidget;
      // The index in the name keeps the focus path of this row's buttons apart from that of the
      // other rows, whose buttons are also called decrease and increase.
      rowBox->setObjectName(QString("customRow_%1").arg(i));
      auto* r = new QHBoxLayout(rowBox);
      r->setContentsMargins(16, 2, 16, 2);
      r->addWidget(new IconView(icons::room(), 20, [] { return propertyTypeColor(PropertyType::room); }));
      const QString floorName = localizedFloorName(rows[std::size_t(i)].floorName);
      auto* name = text(floorName + "  (" + QString::number(count) + ")", 14, 600);
      name->setObjectName("rowName");
      r->addWidget(name, 1);
      auto* minus = new CraftedButton({.label = "−", .onPressed = [this, i, count] { model_.setRowCount(i, count - 1); refresh(); },
                                       .tooltip = UiString("decrease")});
      auto* plus = new CraftedButton({.label = "+", .onPressed = [this, i, count] { model_.setRowCount(i, count + 1); refresh(); },
                                      .tooltip = UiString("increase")});
      minus->setObjectName("decrease");
      plus->setObjectName("increase");
      for (CraftedButton* b : {minus, plus}) b->setMinimumSize(kStepButton, kStepButton);
      r->addWidget(minus);
      r->addWidget(plus);
      rl->addWidget(rowBox);
      // 1..50 in whole steps, cut rather than rounded; a count above 50 set by the buttons shows the slider full.
      QPointer<TextView> shownName(name);
      // The clamp affects the slider's position, not the model: at a count of 64 the label reads
      // 64 and the slider stands at 50.
      auto* slider = new CountSlider(
          1, 50, int(std::clamp<std::int64_t>(count, 1, 50)),
          [this, i, shownName, floorName](int v) {
            if (shownName) shownName->setPlainText(floorName + "  (" + QString::number(v) + ")");
            model_.setRowCount(i, v);
            rebuildSummary();
          },
          [this, i](int v) {
            model_.setRowCount(i, v);
            refresh();
          });
      // The slider sits below rowBox and not in it, so it needs an index in its own name for the
      // focus to come back to the right one.
      slider->setObjectName(QString("rowSlider_%1").arg(i));
      auto* sliderRow = new QHBoxLayout;
      sliderRow->setContentsMargins(16, 0, 16, 4);
      sliderRow->addWidget(slider);
      rl->addLayout(sliderRow);
    }
  }
  layout->addWidget(new SectionCard({.title = UiString("roomConfiguration"), .body = {roomsBody}}));
}

QString PropertyCreateForm::summaryText() const {
  const auto s = model_.summary();
  if (!s) return {};
  return QString::number(s->total) + " " + translate("total").toUpper() + " " + translate(s->total == 1 ? "unitWord" : "unitsWord");
}

void PropertyCreateForm::rebuildSummary() {
  auto* layout = summaryBox_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // gone from the picture now; deleted once the event loop is back
      w->deleteLater();
    }
    delete item;
  }
  const auto s = model_.summary();
  // Without a summary the emptied box is hidden, so it takes no height above the body.
  summaryBox_->setVisible(bool(s));
  if (!s) return;
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 0, 16, 12);
  auto* totalRow = new QHBoxLayout;
  auto* total = text(UiString::plain(QString::number(s->total)), 28, 800);
  total->setObjectName("summaryTotal");
  totalRow->addWidget(total);
  const bool one = s->total == 1;
  auto* words = text([one] { return translate("total").toUpper() + "\n" + translate(one ? "unitWord" : "unitsWord"); }, 11, 700);
  totalRow->addWidget(words);
  totalRow->addStretch(1);
  col->addLayout(totalRow);
  // caption is a translation key, while value is shown as it is: a typed name or a number must not
  // be looked up as a key.
  struct Chip {
    PropertyType type;
    QString caption;
    QString value;
  };
  std::vector<Chip> chips;
  if (!s->site.isEmpty()) chips.push_back({PropertyType::site, "site", s->site});
  if (!s->building.isEmpty()) chips.push_back({PropertyType::building, "building", s->building});
  chips.push_back({PropertyType::floor, "floors", QString::number(s->floors)});
  if (s->basements > 0) chips.push_back({PropertyType::floor, "basements", QString::number(s->basements)});
  chips.push_back({PropertyType::room, "rooms", QString::number(s->rooms)});
  auto* chipBox = new QWidget;
  chipBox->setObjectName("summaryChips");
  auto* chipGrid = new QGridLayout(chipBox);
  chipGrid->setContentsMargins(0, 4, 0, 0);
  chipGrid->setSpacing(6);
  int at = 0;
  int chipHeight = 0;
  for (const auto& c : chips) {
    const QColor tint = propertyTypeColor(c.type);
    auto* chip = new InfoChip({.icon = propertyTypeIcon(c.type), .text = UiString::plain(c.value), .label = UiString(c.caption),
                               .iconColor = ColorRef([tint] { return tint; })});
    chipHeight = std::max(chipHeight, chip->sizeHint().height());
    chipGrid->addWidget(chip, at / 2, at % 2);
    ++at;
  }
  // Room for every chip this level can show (site and building appear as their names are typed, the
  // basements with a count): the card keeps its height, so the fields around it stay put.
  const bool namesSite = model_.level() == PropertyType::site && !model_.parentId();
  // Floors, basements and rooms make 3, the building adds 1 at site level, and the site 1 more
  // when it is named here. That gives 5 chips in 3 rows; with chips 40 high the minimum is 4 + 3 *
  // 40 + 2 * 6 = 136, the 4 being the top margin. At building or floor level it is 3 chips in 2
  // rows.
  const int possible = 3 + (model_.level() == PropertyType::site ? 1 : 0) + (namesSite ? 1 : 0);
  const int rows = (possible + 1) / 2;
  chipBox->setMinimumHeight(4 + rows * chipHeight + (rows - 1) * chipGrid->spacing());
  // Takes up the spare height below the last possible row, so that a smaller number of chips stays
  // at the top and does not spread out.
  chipGrid->setRowStretch(rows, 1);
  col->addWidget(chipBox);
  layout->addWidget(new SectionCard({.title = UiString("summary"), .body = {body}}));
}

// busy_ blocks a second create() and also opens the bloc listener, which ignores states while it
// is false.
void PropertyCreateForm::setBusy(bool busy) {
  busy_ = busy;
  createButton_->setLoading(busy);
}

void PropertyCreateForm::create() {
  if (busy_) return;
  // nameError_ is made at site level only, so this test also guards the pointer. The name is
  // checked again on a later press, which hides an old message once the name is accepted.
  if (model_.level() == PropertyType::site) {
    const auto error = model_.buildingNameError();
    nameError_->setVisible(bool(error));
    if (error) {
      nameError_->setUiText(UiString("buildingNameRequired"));
      return;
    }
  }
  const auto request = model_.request();
  if (!request || !bloc_) return;
  // Set before the request goes out, because the listener drops what arrives while busy_ is false,
  // even an answer given inside add().
  setBusy(true);
  std::visit([this](const auto& r) { bloc_->add(r); }, *request);
}

AddPropertyChooser::AddPropertyChooser(std::optional<std::string> parentId, PropertyType type,
                                       std::shared_ptr<PropertyBloc> bloc,
                                       std::function<void(QWidget*, std::function<void()>)> showInterstitial, QWidget* parent)
    : QWidget(parent), parentId_(std::move(parentId)), type_(type), bloc_(std::move(bloc)), showInterstitial_(std::move(showInterstitial)) {
  setObjectName("addPropertyChooser");
  auto* column = new QVBoxLayout(this);
  auto label = [type] {
    if (type == PropertyType::site) return translate("property");
    QString t = translate(typeName(type));
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
  };
  const QColor tint = propertyTypeColor(type_);
  auto option = [&](UiString title, UiString description, std::function<void()> onTap, const QString& name) {
    // No alignment for the text: an aligned line keeps its own narrow width and clips its wrapped lines.
    auto* tile = new AppListTile({.leading = new IconView(icons::add(), 28, [tint] { return tint; }),
                                  .textAlignment = Qt::Alignment(),
                                  .title = text(description),
                                  .trailing = new IconView(icons::chevronRight(), 20, [] { return theme().icon; }),
                                  .onTap = onTap});
    auto* card = new SectionCard({.title = title, .onTap = onTap, .body = {tile}});
    card->setObjectName(name);
    column->addWidget(card);
  };
  option([label] { return translate("addSingleProperty", {}, {{"label", label()}}); }, "createSinglePropertyDescription",
         [this] { chooseSingle(); }, "singleOption");
  const char* titles[] = {"bulkCreateComplex", "createBuildingHierarchy", "bulkCreateFloors", "bulkCreateRooms"};
  const char* descriptions[] = {"bulkCreateComplexDescription", "createBuildingHierarchyDescription",
                                "bulkCreateFloorsDescription", "bulkCreateRoomsDescription"};
  // The type's number picks the texts, so both tables need one entry per PropertyType in the
  // enum's order: site, building, floor, room, from 0 to 3.
  const int i = int(type_);
  option(QString::fromUtf8(titles[i]), QString::fromUtf8(descriptions[i]), [this] { chooseBulk(); }, "bulkOption");
}

// bloc_, parentId_ and type_ are read after closeTopRoute(), so the chooser must outlive that
// call. Without a bloc the sheet just closes.
void AddPropertyChooser::chooseSingle() {
  closeTopRoute(this);
  if (bloc_) bloc_->add(StartPropertyCreation{parentId_, type_});
}

void AddPropertyChooser::chooseBulk() {
  // The chooser's own window is its sheet, which goes away now: the form's sheet opens over the window
  // beneath it.
  QPointer<QWidget> window = this->window();
  // Steps from the sheet to the window it lies over. If the chooser is not inside a ModalRoute,
  // its own window is used; if that window goes away with the close, the QPointer turns null and
  // the new sheet is opened without one.
  if (qobject_cast<ModalRoute*>(window.data()) && window->parentWidget()) window = window->parentWidget()->window();
  // Built before the close, while the chooser's members can still be read; after it the code uses
  // locals alone. Adding rooms under a floor, for example, gives a floor-level form with that
  // floor as its parent.
  auto* form = new PropertyCreateForm(parentId_, bulkFormLevelFor(type_), bloc_, showInterstitial_);
  closeTopRoute(this);
  (void)showAppBottomSheet(form, window ? window.data() : nullptr, {.top = form->summaryPart(), .foot = form->footPart()});
}

PropertyCreateForm* AddPropertyChooser::openedForm() const { return lastForm(); }

}  // namespace tenvora
