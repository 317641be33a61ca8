/*
 * Turns levels, times, cue numbers and contact masks into short texts of steady column width, and
 * cuts or pads fixed-width byte fields. Most number formatters do integer arithmetic first and
 * pass the parts to StrPrintf, which sizes its own buffer. Missing values come out as underscores
 * of the same width as a number, so columns stay aligned.
 */
#include "util/TextFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qzt {

std::string StrPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up the argument list it is given, so it runs on a copy and args stays
  // fresh for the second pass.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A negative length (a format error) gives an empty string, just as an empty result does.
  if (length > 0) {
    // vsnprintf also writes a closing NUL, so the buffer gets one byte more, which is cut off
    // again afterwards.
    out.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(length));
  }
  va_end(args);
  return out;
}

int LevelPercent(uint8_t level) {
  return static_cast<int>(std::round(level / 255.0 * 100.0));
}

// The tests look at the rounded percent, not the level: level 1 (0.39 %) already shows "..", level
// 2 (0.78 %) shows "01", and level 254 (99.6 %) shows "FF".
std::string LevelPercentText(uint8_t level) {
  int percent = LevelPercent(level);
  if (percent == 0) return "..";
  if (percent == 100) return "FF";
  return StrPrintf("%02d", percent);
}

int FrameRateOfTimeUnit(int timeUnit) {
  if (timeUnit == 1) return 24;
  if (timeUnit == 3) return 25;
  return 30;
}

std::string TimeHmsText(uint32_t centiseconds) {
  // An hour is 360000 centiseconds and a minute 6000: 6250 gives 0 hours, 1 minute and 62 % 60 = 2
  // seconds. Hours do not wrap, so from 100 hours on the text grows wider.
  return StrPrintf("%02u:%02u:%02u", centiseconds / 360000u, centiseconds / 6000u % 60u,
                   centiseconds / 100u % 60u);
}

std::string TimeFractionText(uint32_t centiseconds, int timeUnit) {
  if (timeUnit == 0) return StrPrintf(".%1u", centiseconds / 10u % 10u);
  unsigned fps = static_cast<unsigned>(FrameRateOfTimeUnit(timeUnit));
  // Adding 50 before the division rounds to the nearest frame: 50 centiseconds at 24 frames give
  // (1200 + 50) / 100 = 12.
  return StrPrintf(".%02u", (centiseconds % 100u * fps + 50u) / 100u);
}

std::string TimeValueText(uint32_t centiseconds, int timeUnit) {
  return TimeHmsText(centiseconds) + TimeFractionText(centiseconds, timeUnit);
}

std::string TimeValueScreenText(uint32_t centiseconds, int timeUnit) {
  std::string text = TimeValueText(centiseconds, timeUnit);
  if (timeUnit == 0) text += ' ';
  return text;
}

std::string MillisecondsText(uint64_t milliseconds) {
  uint64_t seconds = milliseconds / 1000u;
  return StrPrintf("%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600u),
                   static_cast<unsigned long long>(seconds / 60u % 60u),
                   static_cast<unsigned long long>(seconds % 60u));
}

double FadeSeconds(uint32_t ticks) { return ticks / 50.0; }

std::string FadeTimeText(std::string_view label, uint32_t ticks, int width, int decimals) {
  std::string text(label);
  text += ':';
  text += StrPrintf("%*.*f", width, decimals, FadeSeconds(ticks));
  return text;
}

std::string CueNoText(uint32_t cueNo) {
  // Both forms fill six columns: 15 gives "   1.5" and 20 gives "   2. ", with a blank in place of
  // the tenth.
  if (cueNo % 10u == 0) return StrPrintf("%4u. ", cueNo / 10u);
  return StrPrintf("%4u.%1u", cueNo / 10u, cueNo % 10u);
}

std::string SceneNumberText(int number) {
  if (number < 0) return "____";
  return StrPrintf("%4d", number);
}

std::string IndexText(int index) {
  if (index == -1) return "___";
  return StrPrintf("%3d", index + 1);
}

std::string ContactOutputsText(uint8_t onMask) {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) text += ' ';
    // Mask 0x85 has bits 0, 2 and 7 set and gives "1_3_ ___8".
    text += (onMask & (1u << i)) ? static_cast<char>('1' + i) : '_';
  }
  return text;
}

std::string BlanksAsUnderscores(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == ' ') c = '_';
  }
  return out;
}

std::string FieldBytes(const char* field, std::size_t width) {
  // The search is bounded by the width, so a field filled to its last byte without a NUL is not
  // read past its end.
  const void* nul = std::memchr(field, '\0', width);
  std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
  return std::string(field, length);
}

std::string PadColumns(std::string_view sjis, std::size_t columns) {
  std::string out(sjis);
  if (out.size() < columns) out.append(columns - out.size(), ' ');
  return out;
}

char PrintableByte(uint8_t byte) { return byte == 0 ? ' ' : static_cast<char>(byte); }

}  // namespace qzt
