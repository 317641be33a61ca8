#pragma once
// The mode of each alias ("playing", "paused", "stopped" or "ERROR:" + text) as the sound
// device answered it in this cycle. Every answer is a call into the device, so a cycle asks
// once per alias and asks again only after one of its own commands may have changed that
// alias.
#include <string>
#include <utility>
#include <vector>

#include "engine/sound/MciSender.h"

namespace qzt {

class CycleModes {
 public:
  explicit CycleModes(MciSender& mci) : mci_(mci) {}

  // The alias's mode, asked of the device when this cycle has no answer for it yet.
  std::string Of(const std::string& alias);
  // A command went to the alias ("play", "pause", "resume"): its next mode is asked afresh.
  void Changed(const std::string& alias);
  // A command reached every alias ("close all", "stop all", opening a program), or a new
  // cycle begins: every mode is asked afresh.
  void ChangedAll() { known_.clear(); }

 private:
  MciSender& mci_;
  std::vector<std::pair<std::string, std::string>> known_;  // alias, mode; a few at most
};

}  // namespace qzt
