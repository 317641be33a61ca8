#pragma once
// Small text formatters shared by the reports and every screen: levels, time values,
// fade times, cue and scene numbers, indexes and contact states.
//
// The number and time formatters return plain ASCII, so their results can be appended to
// UTF-8 or Shift-JIS text alike. Widths of Shift-JIS text count bytes: a half-width character is one byte and one column,
// a full-width character two bytes and two columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

// printf into a std::string. Keep Shift-JIS text out of `format` (pass it as an argument):
// a trail byte may look like a format character.
std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- levels ----

// Level 0..255 as percent: round(level / 255 * 100).
int LevelPercent(uint8_t level);
// ".." for 0 %, "FF" for 100 %, "%02d" otherwise.
std::string LevelPercentText(uint8_t level);

// ---- time values (centiseconds) ----

// Frames per second used to show frames: 24 for TimeUnit 1, 25 for 3, 30 otherwise.
int FrameRateOfTimeUnit(int timeUnit);
// "%02d:%02d:%02d" of hours, minutes, seconds.
std::string TimeHmsText(uint32_t centiseconds);
// ".%1d" tenths for TimeUnit 0, else ".%02d" frames = ((value mod 100) * fps + 50) / 100.
std::string TimeFractionText(uint32_t centiseconds, int timeUnit);
// Hours, minutes, seconds and the fraction, as listed in reports ("00:01:02.5", "00:01:02.12").
std::string TimeValueText(uint32_t centiseconds, int timeUnit);
// The screen form: tenths are followed by one blank, so every TimeUnit gives 11 columns.
std::string TimeValueScreenText(uint32_t centiseconds, int timeUnit);
// "%02u:%02u:%02u" of the hours, minutes and seconds of a millisecond count.
std::string MillisecondsText(uint64_t milliseconds);

// ---- fade times (ticks of 1/50 s) ----

double FadeSeconds(uint32_t ticks);
// `label` + ":" + the seconds as "%<width>.<decimals>f": FadeTimeText("XT", 75, 5, 1) is "XT:  1.5".
std::string FadeTimeText(std::string_view label, uint32_t ticks, int width, int decimals);

// ---- numbers and indexes ----

// Cue number in tenths: "%4u.%1d", or "%4u. " when the tenth is 0.
std::string CueNoText(uint32_t cueNo);
// Scene number as "%4d"; "____" for a missing scene: pass -1 for a free slot or a slot
// outside the table (ShowData::SceneNumber gives -1 for both).
std::string SceneNumberText(int number);
// 0-based index shown as index + 1 in "%3d"; "___" for -1.
std::string IndexText(int index);
// Contact outputs 1..8 (bit i = output i + 1 is on): the output number when on, "_" when off,
// one blank after the fourth: "1_3_ ___8".
std::string ContactOutputsText(uint8_t onMask);
// Every blank of `text` shown as "_" (the screens draw those in the dim colour).
std::string BlanksAsUnderscores(std::string_view text);

// ---- fixed-width text ----

// The bytes of a NUL-terminated field of fixed width, unconverted (stops at the width).
std::string FieldBytes(const char* field, std::size_t width);
inline std::string FieldBytes(const uint8_t* field, std::size_t width) {
  return FieldBytes(reinterpret_cast<const char*>(field), width);
}
// `sjis` followed by blanks up to `columns` columns; a longer text is kept whole.
std::string PadColumns(std::string_view sjis, std::size_t columns);
// A byte shown by "%c": a NUL byte becomes a blank, so no NUL ever ends up inside a text.
char PrintableByte(uint8_t byte);

}  // namespace qzt
