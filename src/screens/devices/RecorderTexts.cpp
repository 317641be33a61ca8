#include "screens/devices/RecorderTexts.h"

#include "util/TextFormat.h"

namespace qzt {

std::string RecorderTimeText(int64_t frames, int periodMs) {
  const int64_t ms = frames * periodMs;
  const int64_t s = ms / 1000;
  return StrPrintf("%02d:%02d:%02d.%02d", static_cast<int>(s / 3600),
                   static_cast<int>(s / 60 - (s / 3600) * 60), static_cast<int>(s % 60),
                   static_cast<int>((ms % 1000) / 10));
}

std::string RecorderPanelText(const RecorderState& st) {
  const int64_t s = static_cast<int64_t>(st.Frame) * st.PeriodMs / 1000;
  const std::string time = StrPrintf("%02u:%02u:%02u", static_cast<unsigned>(s / 3600),
                                     static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
  if (st.Playing) return "再生中 " + time;
  if (st.Recording) return st.WaitingForData ? "記録データ待ち..." : "記録中 " + time;
  return "";
}

int Utf16Length(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace qzt
