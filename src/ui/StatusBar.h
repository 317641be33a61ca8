#pragma once
// What the screen needs from the desktop around it: the message panel of the status bar and
// the system sounds. The shell implements it; tests record what was shown.
#include <string_view>

namespace qzt {

enum class BeepSound { Error, Exclamation, Question };

class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // Puts the text (UTF-8) into the message panel and repaints the bar at once.
  virtual void ShowMessage(std::string_view text) = 0;
  virtual void Beep(BeepSound sound) = 0;
};

}  // namespace qzt
