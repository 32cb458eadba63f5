#include "core/ui/text/UiString.h"

#include "core/ui/text/UiText.h"

namespace tenvora {

UiString::UiString(Compose, std::function<QString()> compose) {
  if (compose) compose_ = std::make_shared<const std::function<QString()>>(std::move(compose));
}

UiString UiString::key(QString key, QStringList positional, QMap<QString, QString> named) {
  UiString s(std::move(key));
  s.positional_ = std::move(positional);
  s.named_ = std::move(named);
  return s;
}

UiString UiString::plain(QString text) {
  UiString s(std::move(text));
  s.plain_ = true;
  return s;
}

QString UiString::text() const {
  if (compose_) return (*compose_)();
  if (plain_) return key_;
  return uiText(key_, positional_, named_);
}

bool UiString::isEmpty() const { return compose_ ? false : key_.isEmpty(); }

bool UiString::operator==(const UiString& other) const {
  return key_ == other.key_ && positional_ == other.positional_ && named_ == other.named_ &&
         compose_ == other.compose_ && plain_ == other.plain_;
}

}  // namespace tenvora
