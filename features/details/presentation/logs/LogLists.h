#pragma once
#include <vector>

#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

// A node's logs split for its panel, as positions in the loaded list: the open ones newest first by creation,
// the resolved ones newest first by resolution, and the amount each list sums to (an unset amount counts 0).
struct LogLists {
  std::vector<int> open, resolved;
  double openSum = 0.0, resolvedSum = 0.0;
};

// One pass to split and sum, one sort per list: safe on a worker, it reads only what it is given.
LogLists splitLogs(const std::vector<PropertyLogEntity>& logs);

}  // namespace tenvora
