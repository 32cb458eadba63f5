/*
 * Runs the date pickers as coroutines behind a replaceable launcher. A request is turned into
 * dialog options, the dialog is shown as a modal route, and the awaiting caller resumes with the
 * choice or with nothing. The current launcher and the calendar setting sit in two function-local
 * statics shared by the whole program. Callers reach the launcher through datePickerLauncher(),
 * which lets a replacement take over the fields and pickCalendarDate() alike.
 */
#include "core/ui/pickers/DatePickerLauncher.h"

#include <QCoroSignal>
#include <QPointer>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/l10n/AppLocales.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/pickers/CalendarPickerDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/UiText.h"

namespace tenvora {
namespace {
constexpr int kPickerInset = 24;  // kept free at every window edge

// Built on first use, so it does not depend on the order of static initialization. The slot is not
// left null: setDatePickerLauncher() puts the dialogs back when given null.
std::shared_ptr<DatePickerLauncher>& launcherSlot() {
  static std::shared_ptr<DatePickerLauncher> slot = std::make_shared<DialogDatePickerLauncher>();
  return slot;
}

std::function<bool()>& settingSlot() {
  static std::function<bool()> slot;
  return slot;
}

// The standard texts follow the interface language; the Ethiopian pickers use their own language.
QString dialogLanguage(PickerCalendar calendar, const QString& requested) {
  if (calendar == PickerCalendar::ethiopian) return requested;
  return pickerInterfaceLanguage();
}

// The dialog opens as a route over the parent's window; true when it was confirmed.
QCoro::Task<bool> runDialog(QWidget* parent, CalendarPickerDialog* dialog) {
  auto* route = new ModalRoute(parent, dialog, {.placement = ModalRoute::Placement::centre,
                                                         .maxContentWidth = dialog->maximumWidth(),
                                                         .edgeInset = kPickerInset});
  // The guard turns a finished() that comes after the route is gone into a no-op.
  QPointer<ModalRoute> guard(route);
  QObject::connect(dialog, &CalendarPickerDialog::finished, route, [guard](bool accepted) {
    if (guard) guard->closeWith(accepted ? QVariant(true) : QVariant());
  });
  const std::optional<QVariant> result = co_await runRoute(route);
  co_return result.has_value();
}

// What both kinds of request share.
template <class Request>
CalendarPickerDialog::Options dialogOptions(const Request& request, CraftedDatePickerMode mode) {
  CalendarPickerDialog::Options o;
  o.calendar = request.calendar;
  o.mode = mode;
  o.first = request.first;
  o.last = request.last;
  o.today = todayInCalendar();
  o.language = dialogLanguage(request.calendar, request.language);
  // An Ethiopian dialog takes its other texts from the request's language, but cancel comes from
  // the app's own texts. For Gregorian it stays empty and the dialog uses its standard one.
  if (request.calendar == PickerCalendar::ethiopian) o.cancelText = uiText("cancel");
  return o;
}

// Shows the dialog and reads the choice; none when cancelled or when the dialog went away meanwhile.
template <class T, class Read>
QCoro::Task<std::optional<T>> runPicker(QWidget* parent, CalendarPickerDialog::Options options, Read read) {
  auto* dialog = new CalendarPickerDialog(options);
  // The route owns the dialog and is deleted after it closed: the choice is read when it is made.
  std::optional<T> choice;
  // Connected before runDialog() adds its own handler. Qt calls slots in the order they were
  // connected, so the choice is read before the route starts to close; swapping the two could read
  // a dialog that is going away.
  QObject::connect(dialog, &CalendarPickerDialog::finished, dialog, [&choice, dialog, read](bool accepted) {
    if (accepted) choice = read(*dialog);
  });
  const bool accepted = co_await runDialog(parent, dialog);
  if (!accepted) co_return std::nullopt;
  // Still empty unless finished(true) was emitted and the dialog had a selection.
  co_return choice;
}

}  // namespace

QString pickerInterfaceLanguage() { return appLocaleCode(LocaleController::instance().locale()); }

// The request is taken by value, so the coroutine holds its own copy while it is suspended.
QCoro::Task<std::optional<DateTime>> DialogDatePickerLauncher::pickDate(QWidget* parent,
                                                                        SingleDatePickerRequest request) {
  auto o = dialogOptions(request, CraftedDatePickerMode::single);
  o.initial = request.initial;
  co_return co_await runPicker<DateTime>(parent, o, [](CalendarPickerDialog& d) { return d.selectedDate(); });
}

QCoro::Task<std::optional<DateRange>> DialogDatePickerLauncher::pickRange(QWidget* parent,
                                                                          DateRangePickerRequest request) {
  auto o = dialogOptions(request, CraftedDatePickerMode::range);
  o.initialRange = request.initial;
  co_return co_await runPicker<DateRange>(parent, o, [](CalendarPickerDialog& d) { return d.selectedRange(); });
}

// The reference is good only until setDatePickerLauncher() swaps the launcher, so fetch it for
// each use instead of keeping it.
DatePickerLauncher& datePickerLauncher() { return *launcherSlot(); }

void setDatePickerLauncher(std::shared_ptr<DatePickerLauncher> launcher) {
  launcherSlot() = launcher ? std::move(launcher) : std::make_shared<DialogDatePickerLauncher>();
}

void setPickerCalendarSetting(std::function<bool()> useEthiopianCalendar) {
  settingSlot() = std::move(useEthiopianCalendar);
}

// The setting is asked on each call, so a change applies to the next picker opened.
bool pickerUsesEthiopianCalendar() {
  const auto& setting = settingSlot();
  return setting ? setting() : ethiopianCalendarEnabled();
}

QCoro::Task<std::optional<DateTime>> pickCalendarDate(QWidget* parent, DateTime date) {
  co_return co_await datePickerLauncher().pickDate(parent, plainDatePickerRequest(pickerUsesEthiopianCalendar(), date));
}

}  // namespace tenvora
