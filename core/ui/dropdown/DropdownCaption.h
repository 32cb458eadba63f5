#pragma once
#include <QString>

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

#include "core/foundation/EnumNames.h"
#include "core/foundation/Enums.h"
#include "core/l10n/Translate.h"
#include "core/platform/countries/CurrencyInfo.h"

namespace tenvora {

// The text of one choice, used to search and to measure the list (never shown: rows are the
// caller's). Other kinds add an overload of dropdownCaption in their own namespace.
inline QString dropdownCaption(const QString& text) { return text; }
inline QString dropdownCaption(const std::string& text) { return QString::fromStdString(text); }
inline QString dropdownCaption(const CurrencyInfo& currency) {
  return QString::fromStdString(currency.name + " (" + currency.code + ")");
}
inline QString dropdownCaption(AssetCondition condition) {
  return translate(QString::fromUtf8(assetConditionKey(condition).data(), int(assetConditionKey(condition).size())));
}

template <class T>
concept NamedRecord = requires(const T& t) {
  { t.name } -> std::convertible_to<std::string>;
};

// A record with a name (a country): its name.
template <NamedRecord T>
QString dropdownCaption(const T& record) {
  return QString::fromStdString(std::string(record.name));
}

template <class T>
  requires std::is_enum_v<T> && requires { EnumTraits<T>::names(); }
QString dropdownCaption(T value) {
  const std::string_view name = enumName(value);
  return QString::fromUtf8(name.data(), int(name.size()));
}

template <class T>
  requires std::is_arithmetic_v<T>
QString dropdownCaption(T value) {
  return QString::number(value);
}

// The caption of an entry: "none" in the current language for the empty choice.
template <class T>
QString itemCaption(const std::optional<T>& entry) {
  if (!entry) return translate("none");
  return dropdownCaption(*entry);
}

}  // namespace tenvora
