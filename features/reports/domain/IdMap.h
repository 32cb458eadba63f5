#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace tenvora {

// Whether two ids are the same text, compared in words: ids are too short for a library call to pay.
inline bool sameId(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char *x = a.data(), *y = b.data();
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  const auto half = [](const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (word(x + i) != word(y + i)) return false;
    return word(x + n - 8) == word(y + n - 8);
  }
  if (n >= 4) return half(x) == half(y) && half(x + n - 4) == half(y + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// Records by id, for reports that look ids up by the ten thousand: one flat open-addressed table over the
// records' own ids, so a map costs two allocations, not one per record, and a probe rarely compares text.
// The keys view the records' ids: the map lives no longer than the records. Entries keep the order in which
// their ids first came; a later record with the same id replaces the earlier one in place.
template <class T>
class IdMap {
 public:
  using key_type = std::string_view;
  using mapped_type = const T*;
  using value_type = std::pair<std::string_view, const T*>;
  using const_iterator = const value_type*;
  using iterator = const_iterator;

  void reserve(size_t n) {
    entries_.reserve(n);
    if (n * 2 > slots_.size()) rehash(capacityFor(n));
  }

  void insertOrAssign(std::string_view id, const T* record) {
    if ((entries_.size() + 1) * 2 > slots_.size()) rehash(capacityFor(entries_.size() + 1));
    const std::uint64_t h = hashOf(id);
    for (size_t i = size_t(h) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.entry == 0) {
        entries_.emplace_back(id, record);
        s = {std::uint32_t(h >> 32), std::uint32_t(entries_.size())};
        return;
      }
      if (s.tag == std::uint32_t(h >> 32) && sameId(entries_[s.entry - 1].first, id)) {
        entries_[s.entry - 1].second = record;
        return;
      }
    }
  }

  const_iterator find(std::string_view id) const {
    if (entries_.empty()) return end();
    const std::uint64_t h = hashOf(id);
    for (size_t i = size_t(h) & mask_;; i = (i + 1) & mask_) {
      const Slot s = slots_[i];
      if (s.entry == 0) return end();
      if (s.tag == std::uint32_t(h >> 32) && sameId(entries_[s.entry - 1].first, id)) return &entries_[s.entry - 1];
    }
  }

  const_iterator begin() const { return entries_.data(); }
  const_iterator end() const { return entries_.data() + entries_.size(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Ids are short (a UUID at most, mostly): eight bytes at a time, mixed once at the end.
  static std::uint64_t hashOf(std::string_view id) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    const char* p = id.data();
    size_t n = id.size();
    std::uint64_t h = k ^ n;
    const auto mix = [&h](std::uint64_t w) {
      h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
      h ^= h >> 31;
    };
    for (; n >= 8; p += 8, n -= 8) mix(load8(p));
    if (n >= 4) mix(load4(p) | std::uint64_t(load4(p + n - 4)) << 32);
    else if (n > 0) mix(std::uint64_t(std::uint8_t(p[0])) | std::uint64_t(std::uint8_t(p[n / 2])) << 8 |
                        std::uint64_t(std::uint8_t(p[n - 1])) << 16);
    h ^= h >> 29;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 32);
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;    // the hash's high half, so most probes that miss compare no text
    std::uint32_t entry = 0;  // position in entries_ plus one; 0 is an empty slot
  };

  static std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static std::uint32_t load4(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }

  // At most half full, so probes stay short.
  static size_t capacityFor(size_t n) {
    size_t c = 16;
    while (c < n * 2) c *= 2;
    return c;
  }

  void rehash(size_t capacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
      const std::uint64_t h = hashOf(entries_[e].first);
      size_t i = size_t(h) & mask_;
      while (slots_[i].entry != 0) i = (i + 1) & mask_;
      slots_[i] = {std::uint32_t(h >> 32), std::uint32_t(e + 1)};
    }
  }

  std::vector<value_type> entries_;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace tenvora
