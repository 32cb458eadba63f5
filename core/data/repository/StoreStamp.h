#pragma once
#include <cstdint>
#include <optional>

namespace tenvora {

class DataRepository;

// What the local store has seen so far: the rows this connection changed and the commits of any other one, to
// either of its files. Two equal stamps read the same rows; none when the store is not open.
struct StoreStamp {
  std::int64_t changes = 0;
  std::int64_t dataVersion = 0;   // the queue file's
  std::int64_t localVersion = 0;  // the records' file's
  bool operator==(const StoreStamp&) const = default;
};

std::optional<StoreStamp> storeStamp(DataRepository& data);

}  // namespace tenvora
