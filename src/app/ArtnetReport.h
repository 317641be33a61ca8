#pragma once
// What the status line and the log say about the Art-Net node's network.
#include <string>

#include "app/StatusTexts.h"
#include "io/ArtnetThread.h"

namespace qzt {

// NG when the socket is not ready, ER while its sends fail, else OK or -- by the nodes known.
NetState NetStateOf(const ArtnetHealth& health, int nodeCount);

// The failure the log is told about: the failed open while the socket is not ready, the
// last send error while sends fail, else none. The log gets a line each time it changes.
ArtnetSocketError CurrentArtnetFailure(const ArtnetHealth& health);

// "Art-Net: sendto: Network is unreachable (errno 101), 送信失敗 累計 3 回"
std::string ArtnetFailureLine(const ArtnetHealth& health);

}  // namespace qzt
