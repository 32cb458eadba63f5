#pragma once
#include <optional>
#include <string>

#include "features/settings/domain/Settings.h"

namespace tenvora {

struct SettingsState {
  Settings settings;
  bool isLoading = false;
  std::optional<std::string> error;

  bool operator==(const SettingsState&) const = default;

  // settings and isLoading when given; error when given (possibly as none), else carried over.
  SettingsState copyWith(std::optional<Settings> s, std::optional<bool> loading,
                         std::optional<std::optional<std::string>> err = std::nullopt) const {
    SettingsState next = *this;
    if (s) next.settings = std::move(*s);
    if (loading) next.isLoading = *loading;
    if (err) next.error = std::move(*err);
    return next;
  }
};

}  // namespace tenvora
