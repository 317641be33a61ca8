#pragma once
// Texts of the DMX recorder's screen and status panel. Pure.
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

// "hh:mm:ss.cc" of frames x period.
std::string RecorderTimeText(int64_t frames, int periodMs);

struct RecorderState {
  bool Playing = false;
  bool Recording = false;
  bool WaitingForData = false;
  int32_t Frame = 0;
  int PeriodMs = 20;
};

// The main window's status panel while the recorder screen is active: "再生中 00:01:02",
// "記録データ待ち...", "記録中 00:00:10"; empty when idle.
std::string RecorderPanelText(const RecorderState& state);

// Characters of a UTF-8 text as UTF-16 counts them (4-byte sequences count 2).
int Utf16Length(std::string_view utf8);

// The last part of a path.
std::string BaseName(std::string_view path);

}  // namespace qzt
