#pragma once
// The command-string interface of the sound device: named ("alias") sounds opened from files,
// played from a position, paused, resumed, stopped, and asked for their mode, position and
// length in milliseconds. The strings are those the sound player and the sound file screen
// send ("open <path> alias <a>", "play <a> from <ms>", "status <a> mode", "close all", ...).
#include <string>
#include <string_view>

namespace qzt {

class MciDevice {
 public:
  virtual ~MciDevice() = default;
  // Performs one command; 0 on success, otherwise an error code. A status query puts its
  // answer ("playing", "paused", "stopped", or a number) into `reply`.
  virtual int Send(std::string_view command, std::string* reply) = 0;
  // The text shown for an error code.
  virtual std::string ErrorText(int code) const = 0;
  // False when no sound is open under `alias` now, so that asking for its mode or position
  // could only fail; lets a caller that polls skip building and parsing those questions. A
  // device that cannot tell answers true.
  virtual bool AliasOpen(std::string_view alias) {
    (void)alias;
    return true;
  }
};

}  // namespace qzt
