#include "app/ArtnetReport.h"

namespace qzt {

NetState NetStateOf(const ArtnetHealth& health, int nodeCount) {
  if (!health.socketReady) return NetState::NotReady;
  if (health.sendFailing) return NetState::SendFailing;
  return nodeCount > 0 ? NetState::NodesFound : NetState::NoNodes;
}

ArtnetSocketError CurrentArtnetFailure(const ArtnetHealth& health) {
  if (!health.socketReady || health.sendFailing) return health.lastError;
  return {};
}

std::string ArtnetFailureLine(const ArtnetHealth& health) {
  const ArtnetSocketError failure = CurrentArtnetFailure(health);
  if (failure.ok()) return {};
  std::string line = "Art-Net: " + DescribeSocketError(failure);
  if (failure.step == ArtnetSocketStep::Send)
    line += ", 送信失敗 累計 " + std::to_string(health.sendFailures) + " 回";
  return line;
}

}  // namespace qzt
