#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvora::detail {
// Splits "a, b, c" (the stringified value list) into names once.
std::vector<std::string_view> splitEnumNames(std::string_view list);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
}  // namespace tenvora::detail

// Declares an enumeration with its value names; values are written and read by name, never position.
#define TENVORA_ENUM(Name, ...)                                                          \
  enum class Name { __VA_ARGS__ };                                                       \
  template <>                                                                            \
  struct EnumTraits<Name> {                                                              \
    static constexpr std::string_view typeName = #Name;                                  \
    static const std::vector<std::string_view>& names() {                                \
      static const auto list = detail::splitEnumNames(#__VA_ARGS__);                     \
      return list;                                                                       \
    }                                                                                    \
  };

namespace tenvora {

template <class E>
struct EnumTraits;

template <class E>
const std::vector<std::string_view>& enumValueNames() { return EnumTraits<E>::names(); }

template <class E>
std::vector<E> enumValues() {
  std::vector<E> out;
  for (size_t i = 0; i < EnumTraits<E>::names().size(); ++i) out.push_back(static_cast<E>(i));
  return out;
}

// "landlord"
template <class E>
std::string_view enumName(E value) { return EnumTraits<E>::names().at(static_cast<size_t>(value)); }

// "CountType.assets", the text form used in log lines.
template <class E>
std::string enumTextForm(E value) {
  return std::string(EnumTraits<E>::typeName) + "." + std::string(enumName(value));
}

// Exact match of a value name, searching in declaration order.
template <class E>
std::optional<E> enumByName(std::string_view name) {
  const auto& names = EnumTraits<E>::names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

template <class E>
std::optional<E> enumByNameIgnoreCase(std::string_view name) {
  const auto& names = EnumTraits<E>::names();
  for (size_t i = 0; i < names.size(); ++i)
    if (detail::equalsIgnoreCase(names[i], name)) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace tenvora
