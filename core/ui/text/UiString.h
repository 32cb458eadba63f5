#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

namespace tenvora {

// A text a view shows and reads again on every text refresh: a key (a finished text passes through
// unchanged, as with translate), a function for composed texts ("1 payment", periods, dates), or
// user data shown as given.
class UiString {
 public:
  UiString() = default;
  UiString(const char* keyOrText) : UiString(QString::fromUtf8(keyOrText)) {}
  UiString(QString keyOrText) : key_(std::move(keyOrText)) {}
  template <class F, std::enable_if_t<std::is_invocable_r_v<QString, F>, int> = 0>
  UiString(F compose) : UiString(Compose{}, std::function<QString()>(std::move(compose))) {}
  static UiString key(QString key, QStringList positional = {}, QMap<QString, QString> named = {});
  static UiString plain(QString text);

  // The text in the current language and calendar.
  QString text() const;
  // Nothing to show (an empty key, plain text or function).
  bool isEmpty() const;
  // Whether the text can change on a refresh (plain text never does).
  bool followsLanguage() const { return !plain_; }
  bool operator==(const UiString& other) const;

 private:
  struct Compose {};
  UiString(Compose, std::function<QString()> compose);
  QString key_;
  QStringList positional_;
  QMap<QString, QString> named_;
  std::shared_ptr<const std::function<QString()>> compose_;
  bool plain_ = false;
};

}  // namespace tenvora
