#pragma once
#include <QString>
#include <QWidget>

#include <optional>

#include "core/foundation/Enums.h"

namespace tenvora {

// What an empty level shows: a looping picture of the kind of node that can be added, a title and a subtitle.
// No type and site show the same.
class PropertyEmptyState : public QWidget {
  Q_OBJECT
 public:
  explicit PropertyEmptyState(std::optional<PropertyType> type, QWidget* parent = nullptr);
  struct Texts {
    const char* title;
    const char* subtitle;
  };
  static Texts textsFor(std::optional<PropertyType> type);
  // The looping picture of the level (bundled).
  static QString animationPathFor(std::optional<PropertyType> type);
};

}  // namespace tenvora
