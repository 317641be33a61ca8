#pragma once
// The program's output and input through olad, beside the Art-Net node: settings from
// QZT.INI [OLA], the two connections, the frame loop's hand-over and the reports of
// connection changes. The engine never sees it: the frame loop hands it the composed universe
// and merges its input into the Art-Net input.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/StatusTexts.h"
#include "io/ola/OlaInput.h"
#include "io/ola/OlaLink.h"
#include "io/ola/OlaOutput.h"

namespace qzt {

class IniFile;

inline constexpr const char* kOlaSection = "OLA";

struct OlaSettings {
  bool Output = false;          // key Output (0/1)
  unsigned OutputUniverse = 1;  // key OutputUniverse
  bool Input = false;           // key Input (0/1)
  unsigned InputUniverse = 2;   // key InputUniverse
  uint16_t Port = kOlaDefaultPort;  // key RpcPort: olad's RPC port on loopback

  static OlaSettings Read(const IniFile& ini);
  bool Any() const { return Output || Input; }
};

class OlaPorts {
 public:
  explicit OlaPorts(const OlaSettings& settings);
  ~OlaPorts();
  OlaPorts(const OlaPorts&) = delete;
  OlaPorts& operator=(const OlaPorts&) = delete;

  void Start();
  void Terminate();
  const OlaSettings& Settings() const { return settings_; }

  // --- the frame loop ---
  void OfferFrame(const uint8_t* levels);
  // The Art-Net input (512 levels) with the OLA input merged in, highest takes; `artnetIn`
  // itself while the OLA input is off.
  const uint8_t* MergeInput(const uint8_t* artnetIn);
  // Whether the OLA input brought data within its timeout (as of the last MergeInput).
  bool InputAlive() const { return inputAlive_; }

  // --- main thread ---
  OlaPanel Panel() const;
  // Lines for the log, one per connection change since the last call.
  std::vector<std::string> Changes();

 private:
  const OlaSettings settings_;
  LibolaLink outputLink_;
  LibolaLink inputLink_;
  std::unique_ptr<OlaOutput> output_;
  std::unique_ptr<OlaInput> input_;
  std::array<uint8_t, OlaInput::kChannels> merged_{};  // owned by the frame loop
  bool inputAlive_ = false;
  OlaState reportedOutput_ = OlaState::Connecting;
  OlaState reportedInput_ = OlaState::Connecting;
};

// "OLA 出力 (ユニバース 1): olad に接続しました" and its kin; empty for a state not worth a line.
std::string OlaChangeLine(const char* direction, unsigned universe, const OlaStatus& status,
                          uint16_t port);

}  // namespace qzt
