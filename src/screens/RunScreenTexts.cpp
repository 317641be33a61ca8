/*
 * Turns plain numbers and flags about a run into the strings its screen prints, keeping no state
 * between calls. Most functions switch on the clock source and give any other value the internal
 * clock's texts, but the status falls back to Standby. Texts that land in fixed columns are padded
 * by cell width, so a new value covers the old one completely.
 */
#include "screens/RunScreenTexts.h"

#include "engine/CueRunner.h"
#include "ui/ByteFormat.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

std::string RunScreenTitle(int clock, int kind) {
  // The start-up kind wins over the clock source, so the clock is looked at only for other runs.
  if (kind == RunKindStartUp) return " スタートアップ";
  switch (clock) {
    case ClockTimecode: return " タイムコード実行";
    case ClockTrigger: return " トリガー実行";
    default: return " 内部クロック実行";
  }
}

std::string RunScreenKeyBar(int clock, int timeCodeType) {
  switch (clock) {
    case ClockTimecode:
      return timeCodeType == 1 ? "MTC読|GE一回|GE繰返|表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止"
                               : "TC読込|GE一回|GE繰返|表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止";
    case ClockTrigger: return " 一回|繰返し|$表示換| 開始|$$$%/256| 暗転|ヘルプ| 停止";
    default: return " 一回|繰返し|$表示換| 開始|$ 休止| 再開|%/256| 暗転|ヘルプ| 停止";
  }
}

int RunScreenHelpContext(int clock) {
  switch (clock) {
    case ClockTimecode: return 1021;
    case ClockTrigger: return 1022;
    default: return 1020;
  }
}

std::string RunModeName(int mode) {
  switch (mode) {
    case RunOnce: return "一回  ";
    case RunRepeat: return "繰返し";
    case RunTcRead: return "TC読込";
    case RunGenOnce: return "GE一回";
    case RunGenRepeat: return "GE繰返";
    default: return "      ";
  }
}

std::string RunStatusText(const RunStatusFacts& f) {
  // The order of the tests is the priority: a hold hides everything else, even a run that has not
  // started.
  if (f.Hold) return " Hold ";
  if (!f.Started) return " Standby";
  switch (f.Clock) {
    case ClockInternal:
      if (f.Paused) return " Pause  ";
      if (f.Over) return " Over   ";
      if (f.NextCue == -1) return " Ready  ";
      return " Run    ";
    case ClockTimecode:
      // The end of the program outranks a running generator, and a running generator skips the
      // lock and validity tests, which matter only for code that is read.
      if (f.Over) return " Over   ";
      if (f.Generating) return " Gene   ";
      // Read code: firing waits while no cue is located or the code is lost.
      if (!f.Locked || !f.CodeValid) return " Ready  ";
      return " Sync   ";
    case ClockTrigger: return "Running";
    default: return " Standby";
  }
}

std::string RunClockText(int clock, bool counting, bool syncDriven, int32_t time, int timeUnit) {
  const uint32_t t = time < 0 ? 0u : static_cast<uint32_t>(time);
  switch (clock) {
    case ClockTimecode: {
      const int fps = FrameRateOfTimeUnit(timeUnit);
      // Hundredths of a second become the nearest frame: adding 50 before the division rounds
      // instead of cutting. At 30 fps, 33 hundredths give (990 + 50) / 100 = 10, where cutting
      // would show 9.
      const int frames = static_cast<int>((t % 100u) * static_cast<uint32_t>(fps) + 50u) / 100;
      return "タイムコード " + TimeHmsText(t) + StrPrintf("  (%02d", frames) +
             StrPrintf("/%02d)", fps);
    }
    // The 13 blanks are as wide as the label, six double-width characters and a blank, so the time
    // keeps its columns when counting stops.
    case ClockTrigger:
      // Between blocks the trigger run has no running clock to show.
      return (counting ? std::string("トリガー内部 ") : std::string(13, ' ')) +
             TimeValueScreenText(t, timeUnit);
    default:
      return (syncDriven ? "サウンド同期 " : "内部クロック ") + TimeValueScreenText(t, timeUnit);
  }
}

std::string LevelGridHeading(int displayMode) {
  return displayMode == 1 ? "   DMX出力  Ch.:" : "ｺﾝﾄﾛｰﾙ出力  Ch.:";
}

std::string LevelCellText(uint8_t level, int levelFormat) {
  if (levelFormat == 1) return level == 0 ? std::string("...") : StrPrintf("%3u", level);
  return LevelPercentText(level);
}

std::string PlaybackText(bool playing, int64_t elapsedMs, std::string_view name, int nameWidth) {
  if (!playing) return "__:__:__ " + std::string(static_cast<std::size_t>(nameWidth), '_');
  const int64_t seconds = elapsedMs < 0 ? 0 : elapsedMs / 1000;
  // Hours wrap at 100 to stay two digits wide. 3725999 ms is cut to 3725 s and shows as 01:02:05.
  return StrPrintf("%02u:%02u:%02u ", static_cast<unsigned>(seconds / 3600 % 100),
                   static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60)) +
         FitCells(name, nameWidth);
}

std::string FitCells(std::string_view utf8, int width) {
  // The fitting is done in Shift-JIS because there the byte count equals the cell count: one for
  // half-width katakana, two for kanji. UTF-8 lengths would not match the columns.
  return SjisToUtf8(FitSjis(Utf8ToSjis(utf8), width));
}

}  // namespace qzt
