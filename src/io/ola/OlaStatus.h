#pragma once
// How one OLA connection is doing, for the status panel and the log.
#include <cstdint>
#include <string>

namespace qzt {

enum class OlaState : uint8_t { Off, Connecting, Connected, Failed };

struct OlaStatus {
  OlaState state = OlaState::Off;
  std::string error;  // why the last connection failed or ended; kept after it recovers
};

}  // namespace qzt
