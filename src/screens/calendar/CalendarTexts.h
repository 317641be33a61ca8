#pragma once
// Texts of the three schedule editors (annual timer, date list, time table): titles, row
// texts, headers, key bars, messages, and where each field of a row sits. A time-table row
// itself is the text the time-table run screen shows (TimeTableRowText).
#include <cstdint>
#include <string>

#include "engine/Calendar.h"
#include "showdata/ShowData.h"

namespace qzt {

inline constexpr const char* kAnnualTimerTitle = " 年間タイマーの編集";
inline constexpr const char* kIncludeDatesTitle = " 指定日の設定";
inline constexpr const char* kExcludeDatesTitle = " 除外日の設定";
inline constexpr const char* kTimeTableEditorTitle = " 時間表の編集";
inline constexpr int kAnnualTimerHelp = 1018;

inline constexpr const char* kBadDateMessage = "不正な日付です";
inline constexpr const char* kNotFoundMessage = "  見つかりません";
inline constexpr const char* kBadCueNumberMessage = "不正なキューNo.です";
inline constexpr const char* kOneNoTimeRowMessage = "無条件は１つだけです";
inline constexpr const char* kOneStartUpRowMessage = "スタートアップは１つだけです";
inline constexpr const char* kDeleteRowQuestion = "この行を削除しますか ?";
inline constexpr const char* kCopyTableQuestion = "  複写しますか?  ";
inline constexpr const char* kSearchPrompt = "日付 (YY/MM/DD)=";
inline constexpr const char* kEditTablePrompt = "時間表 No.=";
inline constexpr const char* kCopyTablePrompt = "複写時間表No.=";
inline constexpr const char* kOtherConditionsTitle = "その他の時間条件";

// Where a field of a row starts (in cells from the row's first cell) and how wide it is.
struct FieldSpan {
  int x;
  int width;
};

// ---- annual timer editor: 22 fields per row ----
constexpr int kAnnualFields = 22;
constexpr int kAnnualRowWidth = 85;  // the longest row text
namespace annualfield {
constexpr int FirstYear = 0, FirstMonth = 1, FirstDay = 2;
constexpr int LastYear = 3, LastMonth = 4, LastDay = 5;
constexpr int Week1 = 6, Week5 = 10, EveryOtherWeek = 11;
constexpr int Sunday = 12, Saturday = 18;
constexpr int Include = 19, Exclude = 20, Table = 21;
}  // namespace annualfield

FieldSpan AnnualFieldSpan(int field);
std::string AnnualTimerKeyBar(int field);
inline constexpr const char* kAnnualTimerShiftKeyBar = "$$$$表検索|$$表編集";
// One entry's row; `entry` nullptr gives the empty row after the last entry.
std::string AnnualTimerRowText(const AnnualTimerEntry* entry, const ShowData& data);
// The two header lines: each piece with the cell where it starts.
struct HeaderPiece {
  int x;
  const char* text;
};
constexpr int kAnnualHeaderPieces = 6;
extern const HeaderPiece kAnnualHeader1[kAnnualHeaderPieces];
extern const HeaderPiece kAnnualHeader2[kAnnualHeaderPieces];

// ---- date-list editor: year, month, day ----
constexpr int kDateFields = 3;
inline constexpr const char* kDateListKeyBar = "$$$$ソート|$$$$行削除";
inline constexpr const char* kDateListHeader = " 日付          ";
FieldSpan DateFieldSpan(int field);  // also the time fields of a time-table row
// A date with its weekday, or the empty row for -1.
std::string DateListRowText(int32_t date);
std::string DateCountText(int count);  // "ｻｲｽﾞ:%3d"

// ---- time-table editor: 16 fields per row ----
constexpr int kTimeTableFields = 16;
constexpr int kTimeTableRowWidth = 66;
namespace tablefield {
constexpr int Hours = 0, Minutes = 1, Seconds = 2;
constexpr int Program = 3, Clock = 4, Mode = 5, Top = 6, End = 7;
constexpr int Contact1 = 8, Contact8 = 15;
}  // namespace tablefield

FieldSpan TimeTableFieldSpan(int field);
std::string TimeTableEditorKeyBar(int field);
// "No.: 1 名前:... ｽﾃｯﾌﾟ:  1/  3 hh:mm:ss (曜)"; `row` and `count` as shown (1-based row).
std::string TimeTableInfoLine(int table, const std::string& nameUtf8, int row, int count,
                              const LocalDateTime& now);
extern const HeaderPiece kTimeTableHeader1[2];
extern const HeaderPiece kTimeTableHeader2[3];

}  // namespace qzt
