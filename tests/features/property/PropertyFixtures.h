/*
 * Shared helpers for the property tests: one opens an initialized local store in a given folder,
 * one builds a bare node for tree tests, and one reduces nodes to their names in list order for
 * comparison.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/repository/DataRepository.h"
#include "features/property/domain/PropertyModel.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// A local store in `folder` whose queued writes never leave the device.
inline std::shared_ptr<DataRepository> openLocalRepository(const QString& folder, std::shared_ptr<Clock> clock,
                                                           std::string userId = "landlord-1") {
  DataRepositoryConfig c;
  c.backendUrl = "http://127.0.0.1:9";
  c.anonKey = "anon";
  // The id is captured by value because the callback is kept in the config and used after this
  // function has returned.
  c.currentUserId = [userId] { return std::optional<std::string>(userId); };
  c.lastUser = {[] { return std::optional<std::string>(); }, [](const std::string&) {}};
  c.folder = folder;
  c.clock = std::move(clock);
  auto created = DataRepository::create(c);
  EXPECT_TRUE(created.ok());
  // A failed creation or initialization is recorded as a test failure and answered with null, so
  // the caller has to assert the result before using it.
  if (!created.ok()) return nullptr;
  auto ready = created.value()->initialize();
  EXPECT_TRUE(ready.ok()) << ready.failure().message;
  return ready.ok() ? created.value() : nullptr;
}

// Leaving out the parent makes a root. The id is set in any case, so a node without one needs a
// reset afterwards.
inline PropertyModel nodeOf(std::string id, std::string name, std::string type,
                            std::optional<std::string> parent = std::nullopt) {
  PropertyModel n;
  n.propertyId = std::move(id);
  n.propertyName = std::move(name);
  n.propertyType = std::move(type);
  n.parentId = std::move(parent);
  return n;
}

inline std::vector<std::string> namesOf(const std::vector<PropertyModel>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.propertyName);
  return out;
}

}  // namespace tenvora::test
