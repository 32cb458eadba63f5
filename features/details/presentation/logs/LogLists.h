#pragma once
#include <QFont>
#include <QString>

#include <vector>

#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

// A node's logs split for its panel, as positions in the loaded list: the open ones newest first by creation,
// the resolved ones newest first by resolution, and the amount each list sums to (an unset amount counts 0).
struct LogLists {
  std::vector<int> open, resolved;
  double openSum = 0.0, resolvedSum = 0.0;
  // How wide each log's body is on one line in the body's font, by position in the loaded list: a row's height
  // follows from it without shaping its text again.
  std::vector<int> bodyAdvance;
};

// The text under a row's headline: an expense's title, an issue's description (its title when it has none).
QString logBody(const PropertyLogEntity& log, LogType type);

// One pass to split, sum and measure, one sort per list: safe on a worker, it reads only what it is given.
LogLists splitLogs(const std::vector<PropertyLogEntity>& logs, LogType type, const QFont& bodyFont);

}  // namespace tenvora
