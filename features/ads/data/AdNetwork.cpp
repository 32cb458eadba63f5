/*
 * The load completes without waiting and hands its caller a server failure naming the unit id.
 */
#include "features/ads/data/AdNetwork.h"

namespace tenvora {

QCoro::Task<Result<int>> DesktopAdNetwork::loadInterstitial(std::string unitId) {
  co_return Failure::server("No ad network on this platform (unit " + unitId + ")");
}

}  // namespace tenvora
