/*
 * Generates a tree of sites, buildings, floors and rooms, plus logs attached to its nodes, and
 * stores each record through its model adapter. writePortfolio comes first, because writeLogs
 * needs nodes whose ids already exist. Session and rows carry the same owner id, so the signed-in
 * landlord owns the data. The remaining helpers run a coroutine from plain code and time a piece
 * of work.
 */
#pragma once
// The planning's portfolio sizes, written straight into a local store for the property benchmarks.
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/models/ModelDictionary.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora::bench {

inline constexpr const char* kOwner = "0b5c9a2e-1f3d-4c6b-9a8e-7d2f1c3b4a5e";

// The portfolio's landlord signed in, as the application reads it.
inline std::shared_ptr<UserSession> benchLandlordSession() {
  UserModel user;
  user.userId = kOwner;
  user.role = UserRole::landlord;
  return std::make_shared<UserSession>(user);
}

// Blocks the caller until the task is done. The wrapper captures by reference, so it stays a named
// local that outlives the wait; the optional spares T a default constructor.
template <class T>
T finish(QCoro::Task<T>&& task) {
  std::optional<T> out;
  auto wrapper = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
  QCoro::waitFor(wrapper());
  return std::move(*out);
}

// Best of `runs` wall times of `work`, in microseconds.
inline double bestOf(int runs, const std::function<void()>& work) {
  // Larger than a real timing, so the first run replaces it; with zero runs it is returned as is.
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  return best;
}

// Opens no transaction itself; the bulk writers below hold one around their loops.
template <class T>
void writeLocal(DataRepository& repo, const T& record) {
  const auto& adapter = localModelDictionary().adapter<T>();
  LocalCells cells;
  for (auto& c : adapter.toLocal(record)) cells.emplace_back(c.column, c.value);
  local_store::write(repo.database(), adapter.localTable(), cells, std::nullopt);
}

// all() lists parents ahead of their children, and writePortfolio stores the rows in that order.
struct Portfolio {
  std::vector<Property> sites, buildings, floors, rooms;
  std::vector<Property> all() const {
    std::vector<Property> out = sites;
    out.insert(out.end(), buildings.begin(), buildings.end());
    out.insert(out.end(), floors.begin(), floors.end());
    out.insert(out.end(), rooms.begin(), rooms.end());
    return out;
  }
};

inline Property node(const std::string& name, PropertyType type, std::optional<std::string> parent) {
  Property p;
  p.propertyId = newUuid();
  p.parentId = std::move(parent);
  p.userId = kOwner;
  p.propertyName = name;
  p.propertyType = type;
  p.createdBy = kOwner;
  p.updatedAt = DateTime::utc(2026, 1, 1);
  return p;
}

// sites x buildingsPerSite x floorsPerBuilding x roomsPerFloor, in one transaction.
inline Portfolio writePortfolio(DataRepository& repo, int sites, int buildingsPerSite, int floorsPerBuilding,
                                int roomsPerFloor) {
  Portfolio p;
  auto tx = repo.database().transaction();
  // Each level reads its parent's generated id from back(), so a parent must be pushed before its
  // children. Sizes 10, 20, 10, 9 give 10 + 200 + 2,000 + 18,000 = 20,210 nodes.
  for (int s = 0; s < sites; ++s) {
    p.sites.push_back(node("Site " + std::to_string(s), PropertyType::site, std::nullopt));
    for (int b = 0; b < buildingsPerSite; ++b) {
      p.buildings.push_back(node("Block " + std::to_string(b), PropertyType::building, p.sites.back().propertyId));
      for (int f = 0; f < floorsPerBuilding; ++f) {
        p.floors.push_back(node(f == 0 ? "Ground Floor" : std::to_string(f) + "th Floor", PropertyType::floor,
                                p.buildings.back().propertyId));
        for (int r = 1; r <= roomsPerFloor; ++r)
          p.rooms.push_back(node(std::to_string(f) + (r < 10 ? "0" : "") + std::to_string(r), PropertyType::room,
                                 p.floors.back().propertyId));
      }
    }
  }
  for (const auto& n : p.all()) writeLocal(repo, n);
  tx.commit();
  return p;
}

// `count` logs spread over the nodes, every other one open, types cycling issue, expense, maintenance, note.
inline void writeLogs(DataRepository& repo, const std::vector<Property>& nodes, int count) {
  static const char* types[] = {"issue", "expense", "expense", "note"};
  auto tx = repo.database().transaction();
  for (int i = 0; i < count; ++i) {
    PropertyLog l;
    l.logId = newUuid();
    // Needs a non-empty node list. The prime stride scatters neighbouring logs: with 10 nodes, i =
    // 1, 2, 3 pick 9, 8, 7. The product is an int, so i may not exceed 271,181.
    l.propertyId = nodes[static_cast<std::size_t>(i * 7919) % nodes.size()].propertyId;
    l.userId = kOwner;
    l.logType = types[i % 4];
    l.title = "Log " + std::to_string(i);
    // Every third log has no amount; the others range from 10 to 59, so i = 4 gives 14.
    l.amount = (i % 3) ? std::optional<double>(10.0 + i % 50) : std::nullopt;
    // One microsecond apart, so creation times are distinct and follow i.
    l.createdAt = DateTime::utc(2026, 1, 1).addMicroseconds(i);
    if (i % 2) l.resolvedAt = DateTime::utc(2026, 1, 2);
    writeLocal(repo, l);
  }
  tx.commit();
}

}  // namespace tenvora::bench
