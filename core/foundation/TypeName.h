/*
 * Turns run-time type information into a short readable name by demangling it, then trimming
 * template arguments and qualifiers.
 */
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace tenvora {

// The unqualified class name of a type ("AuthBloc"), for logs and breadcrumbs.
inline std::string demangledName(const std::type_info& info) {
  int status = 0;
  // __cxa_demangle returns malloc memory, hence std::free.
  std::unique_ptr<char, void (*)(void*)> raw(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && raw ? raw.get() : info.name();
  // Arguments go first, since a "::" inside them would mislead rfind: "a::Box<b::C>" becomes
  // "Box".
  if (const auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

template <class T>
std::string typeName() { return demangledName(typeid(T)); }

template <class T>
std::string typeNameOf(const T& value) { return demangledName(typeid(value)); }

}  // namespace tenvora
