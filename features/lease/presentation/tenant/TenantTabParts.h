#pragma once
#include <QString>

#include <optional>
#include <string>

// What the tenant tab's files share.
namespace tenvora {

namespace {

// The tenant selector's choice, kept over a reload like a typed field.
const std::string kTenantChoiceKey = "Tenant Choice";

inline QString textOf(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

}  // namespace tenvora
