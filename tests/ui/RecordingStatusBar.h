#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/StatusBar.h"

namespace qzt {

// Keeps every status message and beep, in order.
class RecordingStatusBar : public StatusBar {
 public:
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  void Beep(BeepSound sound) override { beeps.push_back(sound); }

  std::vector<std::string> messages;
  std::vector<BeepSound> beeps;
};

}  // namespace qzt
