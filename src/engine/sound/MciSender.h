#pragma once
// Sends command strings to the sound device and keeps the last failure for display. The
// sound player (engine thread) and the sound file screen (main thread) send through the
// same sender, so the screens show whichever failed last.
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/sound/MciDevice.h"

namespace qzt {

inline constexpr const char* kMciErrorPrefix = "MCIエラー:";

class MciSender {
 public:
  explicit MciSender(MciDevice& device) : device_(device) {}

  // 0 on success; a failure is recorded with its command.
  int Send(const std::string& command);
  // The reply of a status query, or "ERROR:" + the error text.
  std::string StatusMode(const std::string& alias);
  // The position in ms while the sound plays or is paused, otherwise -1.
  int MciPosition(const std::string& alias);
  // The same for a sound whose mode (StatusMode's answer) is known already.
  int MciPosition(const std::string& alias, const std::string& mode);
  // A query whose reply is wanted; a failure is recorded.
  int Query(const std::string& command, std::string& reply);
  // See MciDevice::AliasOpen.
  bool AliasOpen(const std::string& alias) { return device_.AliasOpen(alias); }

  void RecordError(std::string text, std::string command);
  void RecordErrorText(std::string text);
  std::string LastMciError() const;
  std::string LastMciCommand() const;
  // How many failures were recorded: a repeated failure counts again.
  uint64_t ErrorCount() const;

 private:
  MciDevice& device_;
  mutable std::mutex mutex_;  // leaf lock: the two texts
  std::string lastError_;
  std::string lastCommand_;
  uint64_t errorCount_ = 0;
};

}  // namespace qzt
