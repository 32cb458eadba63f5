/*
 * Builds one hash from several values: hashValues starts a seed at zero and hashCombine folds the
 * values in from left to right. Each value's hash comes from hashOf, which picks a member hash()
 * or ValueHash; the container forms of ValueHash call hashCombine again, so nested containers
 * work.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tenvora {

// Hashes from the same values that equality compares, so equal records hash alike.
inline void hashCombine(std::size_t&) {}

// Declared early because hashCombine calls it, while its body needs the ValueHash forms further
// down.
template <class T>
std::size_t hashOf(const T& value);

template <class T, class... Rest>
void hashCombine(std::size_t& seed, const T& value, const Rest&... rest) {
  // The shifted seed makes the result depend on order, so swapped fields normally hash
  // differently.
  seed ^= hashOf(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  hashCombine(seed, rest...);
}

template <class... Ts>
std::size_t hashValues(const Ts&... values) {
  std::size_t seed = 0;
  hashCombine(seed, values...);
  return seed;
}

template <class T>
struct ValueHash {
  std::size_t operator()(const T& v) const { return std::hash<T>{}(v); }
};
template <class T>
struct ValueHash<std::optional<T>> {
  std::size_t operator()(const std::optional<T>& v) const { return v ? hashValues(true, *v) : 0x51ed27; }
};
template <class T>
struct ValueHash<std::vector<T>> {
  std::size_t operator()(const std::vector<T>& v) const {
    // Starting from the size lets the length count as well as the elements.
    std::size_t seed = v.size();
    for (const auto& e : v) hashCombine(seed, e);
    return seed;
  }
};
template <class T>
struct ValueHash<std::set<T>> {  // ordered: equal sets hash alike
  std::size_t operator()(const std::set<T>& v) const {
    std::size_t seed = v.size();
    for (const auto& e : v) hashCombine(seed, e);
    return seed;
  }
};
template <class K, class V>
struct ValueHash<std::map<K, V>> {
  std::size_t operator()(const std::map<K, V>& v) const {
    std::size_t seed = v.size();
    for (const auto& [k, e] : v) hashCombine(seed, k, e);
    return seed;
  }
};

// Types with a member hash() use it.
template <class T>
std::size_t hashOf(const T& value) {
  // Decided at compile time, so a type with hash() needs no std::hash.
  if constexpr (requires { value.hash(); }) return value.hash();
  else return ValueHash<T>{}(value);
}

}  // namespace tenvora
