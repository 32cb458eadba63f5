#include "core/ui/text/UiText.h"

#include <QTimer>

#include <chrono>
#include <map>
#include <memory>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"

namespace tenvora {
namespace {

constexpr std::chrono::milliseconds kLoadingRetry{5};

// Hears the language and the calendar and tells the views once for what changed in one turn.
class TextRefresh {
 public:
  static TextRefresh& instance() {
    static TextRefresh refresh;
    return refresh;
  }

  bool pending() const { return pending_; }

  Subscription subscribe(std::function<void()> listener) {
    const auto id = nextId_++;
    listeners_->emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
      if (auto l = weak.lock()) l->erase(id);
    });
  }

 private:
  using Listeners = std::map<std::uint64_t, std::shared_ptr<std::function<void()>>>;

  TextRefresh()
      : language_(LocaleController::instance().onLanguageChanged([this](const AppLocale&) { schedule(); })),
        calendar_(onCalendarModeChanged([this] { schedule(); })),
        shown_{LocaleController::instance().locale(), ethiopianCalendarEnabled()} {}

  void schedule() {
    if (pending_) return;
    pending_ = true;
    postToEventLoop([this] { deliver(); });
  }

  void deliver() {
    // While a language loads, the views keep the old texts; one refresh follows once it is current.
    if (LocaleController::instance().switching()) {
      QTimer::singleShot(kLoadingRetry, [this] { deliver(); });
      return;
    }
    pending_ = false;
    // Announcements can trail the change they tell of: only a state not yet shown is told.
    const Shown now{LocaleController::instance().locale(), ethiopianCalendarEnabled()};
    if (now == shown_) return;
    shown_ = now;
    const Listeners snapshot = *listeners_;
    for (const auto& [id, listener] : snapshot)
      if (listeners_->count(id)) (*listener)();
  }

  struct Shown {
    AppLocale locale;
    bool ethiopian;
    bool operator==(const Shown&) const = default;
  };

  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
  std::uint64_t nextId_ = 0;
  bool pending_ = false;
  Subscription language_;
  Subscription calendar_;
  Shown shown_;
};

}  // namespace

QString uiText(const QString& key, const QStringList& positional, const QMap<QString, QString>& named) {
  return translate(key, positional, named);
}

Subscription onUiTextsChanged(std::function<void()> listener) {
  return TextRefresh::instance().subscribe(std::move(listener));
}

bool uiTextsRefreshPending() { return TextRefresh::instance().pending(); }

}  // namespace tenvora
