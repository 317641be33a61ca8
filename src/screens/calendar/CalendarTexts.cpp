/*
 * Builds the row texts, headers and key bars of the editors and tells where each field lies in a
 * row. The row texts and the span functions describe the same layout twice, in cells, so a change
 * to one needs the same change in the other and in the header pieces. Field numbers come from
 * annualfield and tablefield, and the range tests rely on their order.
 */
#include "screens/calendar/CalendarTexts.h"

#include "screens/calendar/CalendarEdits.h"
#include "util/ShiftJis.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

// Two cells per mark, which is why the mark fields lie two cells apart.
const char* Mark(bool on) { return on ? "* " : "- "; }

std::string DateCountField(int count) { return count > 0 ? StrPrintf("%2d", count) : "__"; }

// A table name as "%-20s" of its Shift-JIS bytes, shown as UTF-8.
std::string TableName(const TimeTable& table) {
  // Padded while still Shift-JIS, where a byte stands for one cell; a full-width character takes
  // two of each, but three bytes in UTF-8.
  return SjisToUtf8(PadColumns(FieldBytes(table.Name, kLongNameWidth), 20));
}

}  // namespace

const HeaderPiece kAnnualHeader1[kAnnualHeaderPieces] = {
    {0, " 期間             "}, {18, " 週          "}, {32, " 曜日          "},
    {48, " 指定"},              {54, " 除外"},         {60, " 実行する時間表           "}};
const HeaderPiece kAnnualHeader2[kAnnualHeaderPieces] = {
    {0, " 開始日    最終日 "}, {18, " 1 2 3 4 5 隔"}, {32, " 日月火水木金土"},
    {48, "     "},             {54, "     "},         {60, " No. 名前                 "}};

const HeaderPiece kTimeTableHeader1[2] = {{10, " キュー・プログラム            "},
                                          {42, " 接点出力                 "}};
const HeaderPiece kTimeTableHeader2[3] = {
    {0, "  時刻   "}, {10, " No.  実行 ﾓｰﾄﾞ    top    end  "}, {42, " 1  2  3  4  5  6  7  8   "}};

FieldSpan AnnualFieldSpan(int field) {
  using namespace annualfield;
  // The last date starts at 10: eight cells of first date, then the two-cell wave dash.
  static constexpr FieldSpan kDates[6] = {{0, 2}, {3, 2}, {6, 2}, {10, 2}, {13, 2}, {16, 2}};
  if (field >= FirstYear && field <= LastDay) return kDates[field];
  if (field >= Week1 && field <= Week5) return {19 + 2 * (field - Week1), 1};
  if (field == EveryOtherWeek) return {30, 1};
  if (field >= Sunday && field <= Saturday) return {34 + 2 * (field - Sunday), 1};
  if (field == Include) return {50, 2};
  if (field == Exclude) return {56, 2};
  // What is left is the time table number, field 21.
  return {61, 2};
}

std::string AnnualTimerKeyBar(int field) {
  // The tests go by upper bounds, so they must stay in ascending field order.
  if (field <= annualfield::LastDay) return " 毎年|$$$ソート|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
  if (field <= annualfield::Saturday)
    return "セット|クリア| 全ｾｯﾄ| 全ｸﾘｱ|$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
  return "$$$$$$$ 編集|行挿入|行削除|ヘルプ|メﾆｭｰ";
}

std::string AnnualTimerRowText(const AnnualTimerEntry* entry, const ShowData& data) {
  if (entry == nullptr) return StrPrintf("%-76s", ".. .. ..  .. .. ..");
  const AnnualTimerEntry& e = *entry;
  const int32_t first = e.FirstDate, last = e.LastDate;
  std::string text;
  // The bit on the first date decides the form of both dates.
  if (first & kEveryYearBit) {
    text = StrPrintf("XX/%02d/%02d", PackedMonth(first), PackedDay(first));
    text += StrPrintf("～XX/%02d/%02d", PackedMonth(last), PackedDay(last));
  } else {
    text = StrPrintf("%02d/%02d/%02d", PackedYear(first) % 100, PackedMonth(first), PackedDay(first));
    text += StrPrintf("～%02d/%02d/%02d", PackedYear(last) % 100, PackedMonth(last), PackedDay(last));
  }
  const int weeks = e.WeekMask, days = e.DayMask;
  text += ' ';
  for (int w = 0; w < 5; ++w) text += Mark(weeks & (1 << w));
  text += ' ';
  text += Mark(weeks & 0x20);
  text += "  ";
  for (int d = 0; d < 7; ++d) text += Mark(days & (1 << d));
  text += "  ";
  text += DateCountField(CountDates(CopyOfArray(e, &AnnualTimerEntry::IncludeDates)));
  text += "    ";
  text += DateCountField(CountDates(CopyOfArray(e, &AnnualTimerEntry::ExcludeDates)));
  text += "   ";
  // The number is stored from 0 and shown from 1, with -1 for no table. A number outside the
  // tables is shown without a name, so the array is not read past its ends.
  const int table = e.TimeTableNo;
  if (table == -1) {
    text += StrPrintf("%-24s", "__");
  } else {
    text += StrPrintf("%2d ", table + 1);
    if (table >= 0 && table < kTimeTables) text += TableName(data.TimeTables.Tables[table]);
  }
  return text;
}

// Two digits and a separator make three cells per field: 0, 3 and 6.
FieldSpan DateFieldSpan(int field) { return {3 * field, 2}; }

std::string DateListRowText(int32_t date) {
  if (date == -1) return "__ __ __      ";
  const int y = PackedYear(date), m = PackedMonth(date), d = PackedDay(date);
  return StrPrintf("%02d/%02d/%02d (%s)", y % 100, m, d, WeekdayName(Weekday(y, m, d)));
}

std::string DateCountText(int count) { return StrPrintf("ｻｲｽﾞ:%3d", count); }

FieldSpan TimeTableFieldSpan(int field) {
  using namespace tablefield;
  static constexpr FieldSpan kRun[5] = {{11, 1}, {13, 6}, {20, 6}, {27, 6}, {34, 6}};
  if (field <= Seconds) return DateFieldSpan(field);
  // Fields 3..7 index kRun from 0, so its order must be that of Program to End.
  if (field <= End) return kRun[field - Program];
  // The eight contacts are three cells apart, from 42 for field 8 to 63 for field 15.
  return {42 + 3 * (field - Contact1), 2};
}

std::string TimeTableEditorKeyBar(int field) {
  using namespace tablefield;
  switch (field) {
    case Hours: case Minutes: case Seconds:
      return "表選択| 名前|無条件|その他|ソート| 複写|$$行挿入|行削除";
    case Program: case Top: return "$$$$$$$$行挿入|行削除|$$";
    case Clock: return "内ｸﾛｯｸ|時ｺｰﾄﾞ| ﾄﾘｶﾞｰ|$$$$$行挿入|行削除";
    case Mode: return " 一回|繰返し|TC読込|GE一回|GE繰返|$$$行挿入|行削除";
    case End: return " 最後|$$$$$$$行挿入|行削除";
    // The remaining fields are the contacts, 8..15, which share one key bar.
    default: return " ＯＮ|ＯＦＦ|パルス|$$$$$行挿入|行削除";
  }
}

std::string TimeTableInfoLine(int table, const std::string& nameUtf8, int row, int count,
                              const LocalDateTime& now) {
  // The name goes through Shift-JIS so that its padding counts cells, which keeps the step count
  // and clock behind it in place for kana and kanji names.
  return StrPrintf("No.:%2d", table + 1) + " 名前:" + SjisToUtf8(PadColumns(Utf8ToSjis(nameUtf8), 20)) +
         StrPrintf(" ｽﾃｯﾌﾟ:%3d/%3d ", row, count) +
         StrPrintf("%02d:%02d:%02d (", now.Hour, now.Minute, now.Second) + WeekdayName(now.Weekday) + ")";
}

}  // namespace qzt
