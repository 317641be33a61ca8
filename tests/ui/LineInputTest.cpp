/*
 * Checks how typed text becomes a LineInputResult and how a running input shares the screen with
 * the function key bar. AcceptLineInput cuts the text to the field width, reads it by the
 * request's mode, and answers with values and kModalOk or with an error text and kModalCancel; the
 * tables take integers, times, reals and free text through it. A LineInputSession takes over the
 * key bar when it is constructed, and the way the input ends decides whether the old labels come
 * back or the bar stays empty.
 */
#include "ui/LineInput.h"

#include <gtest/gtest.h>

#include <array>

#include "RecordingStatusBar.h"
#include "ui/ChScreen.h"
#include "ui/VirtualKeys.h"

namespace qzt {
namespace {

// One row of the tables below. The last three fields are filled by position, so a row that needs
// its own intMin has to spell out intValue and unitsPerSecond first.
struct InputCase {
  const char* name;
  std::uint32_t mode;
  const char* typed;
  const char* error;  // "" when accepted
  int intValue = 0;   // checked when accepted
  int unitsPerSecond = 10;
  int intMin = 1;
};
// GoogleTest picks this overload up by argument lookup and names the failing case with it, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class LineInputChecks : public ::testing::TestWithParam<InputCase> {};

TEST_P(LineInputChecks, AcceptOrRejectWithTheirMessage) {
  const InputCase& c = GetParam();
  LineInputRequest req;
  // The longest text in the tables has 11 bytes, so no case is altered by the cut to the field
  // width.
  req.maxLength = 12;
  req.mode = c.mode;
  req.intMin = c.intMin;
  req.intMax = 512;
  req.realMin = 0.0;
  req.realMax = 10.0;
  req.unitsPerSecond = c.unitsPerSecond;
  const LineInputResult r = AcceptLineInput(req, c.typed);
  EXPECT_EQ(r.error, c.error);
  if (*c.error == '\0') {
    EXPECT_EQ(r.modalResult, kModalOk);
    EXPECT_EQ(r.intValue, c.intValue);
  } else {
    EXPECT_EQ(r.modalResult, kModalCancel);
  }
}

constexpr const char* kOk = "";
const char* const kRange = "範囲を超えています";
const char* const kFormat = "不正な書式です";
const char* const kInvalid = "無効な入力文字があります";

// Mode 0 reads an integer. Eleven nines do not fit into 32 bits, and that counts as invalid input,
// not as a value out of range. Both rows with -1 type the same text; only intMin (-120 against 1)
// makes one pass and the other fail.
INSTANTIATE_TEST_SUITE_P(
    Integer, LineInputChecks,
    ::testing::Values(InputCase{"InRange", 0, "512", kOk, 512},
                      InputCase{"BelowMinimum", 0, "0", kRange},
                      InputCase{"AboveMaximum", 0, "513", kRange},
                      InputCase{"Letters", 0, "12a", kInvalid},
                      InputCase{"Empty", 0, "", kInvalid},
                      InputCase{"Overflow", 0, "99999999999", kInvalid},
                      // -1 inside the range is a value, not "no number".
                      InputCase{"MinusOneInRange", 0, "-1", kOk, -1, 10, -120},
                      InputCase{"MinusOneBelowRange", 0, "-1", kRange}),
    [](const auto& info) { return std::string(info.param.name); });

// The value is counted in units of 1/unitsPerSecond: 12:34:56 is 45296 seconds, times 10 gives
// 452960. Missing parts are the leading ones, so "5" is seconds. Frames are converted with
// rounding: frame 29 of 30 is 29 * 10 / 30 = 9.67, rounded to 10, so "1.29" gives 10 + 10 = 20. A
// part that is not a plain number is a format error, while one that is too large is a range error.
INSTANTIATE_TEST_SUITE_P(
    Time, LineInputChecks,
    ::testing::Values(
        InputCase{"TenthsWithoutPoint", inputmode::TimeTenths, "12:34:56", kOk, 452960},
        InputCase{"TenthsWithTrailingPoint", inputmode::TimeTenths, "12:34:56.", kOk, 452960},
        InputCase{"TenthsSecondsOnly", inputmode::TimeTenths, "5", kOk, 50},
        InputCase{"TenthsMinutesAndSeconds", inputmode::TimeTenths, "1:30.5", kOk, 905},
        InputCase{"HourPastTheDay", inputmode::TimeTenths, "24:00:00.0", kRange},
        InputCase{"LettersInTheHour", inputmode::TimeTenths, "ab:00:00.0", kFormat},
        InputCase{"NegativeHour", inputmode::TimeTenths, "-1:00:00.0", kFormat},
        InputCase{"SixtyMinutes", inputmode::TimeTenths, "00:60:00.0", kRange},
        InputCase{"Frames30OneDigit", inputmode::Time30, "1.5", kOk,
                  12},  // frame 5 = 1.67 -> 2 units
        InputCase{"Frames30Last", inputmode::Time30, "1.29", kOk, 20},
        InputCase{"Frames30TooMany", inputmode::Time30, "1.30", kRange},
        InputCase{"Frames30At100Units", inputmode::Time30, "0.15", kOk, 50, 100},
        InputCase{"Frames24Rejects24", inputmode::Time24, "0.24", kRange},
        InputCase{"Frames25Accepts24", inputmode::Time25, "0.24", kOk,
                  10}),  // 24*10/25 + 0.5 = 10.1
    [](const auto& info) { return std::string(info.param.name); });

// Here intValue is -1 whenever the text is not a whole number, as for "2.5" and "abc". A real of
// -1 passes although realMin is 0.0, and "inf" is refused as invalid before any range matters.
INSTANTIATE_TEST_SUITE_P(
    RealAndText, LineInputChecks,
    ::testing::Values(InputCase{"RealInRange", inputmode::Real, "2.5", kOk, -1},
                      InputCase{"RealMinusOneIsAlwaysAccepted", inputmode::Real, "-1", kOk, -1},
                      InputCase{"RealAboveMaximum", inputmode::Real, "10.5", kRange},
                      InputCase{"RealNotANumber", inputmode::Real, "2,5", kInvalid},
                      InputCase{"RealInfinity", inputmode::Real, "inf", kInvalid},
                      InputCase{"FreeTextIsNotChecked", inputmode::FreeText, "abc", kOk, -1},
                      InputCase{"FreeTextKeepsItsNumber", inputmode::FreeText, "42", kOk, 42}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, TimeResultsAreSplitIntoTheirParts) {
  LineInputRequest req;
  req.maxLength = 11;
  req.mode = inputmode::Time30;
  req.unitsPerSecond = 100;
  LineInputResult r = AcceptLineInput(req, "1.5");
  EXPECT_EQ(r.text, "1.5");
  // Frame 5 of 30 at 100 units per second is 5 * 100 / 30 = 16.67, rounded to 17 units. The tenths
  // stay 0 because the mode counts frames.
  EXPECT_EQ((std::array{r.hours, r.minutes, r.seconds, r.frames, r.tenths, r.subSecondUnits}),
            (std::array{0, 0, 1, 5, 0, 17}));
  // One second of 100 units plus the 17 units of the frame.
  EXPECT_EQ(r.intValue, 117);

  req.mode = inputmode::TimeTenths;
  r = AcceptLineInput(req, "12:34:56.7");
  EXPECT_EQ((std::array{r.hours, r.minutes, r.seconds, r.frames, r.tenths, r.subSecondUnits}),
            (std::array{12, 34, 56, 0, 7, 70}));
  EXPECT_EQ(r.realValue, 0.0);
}

// Width is counted in Shift-JIS bytes, and a character that does not fit whole is dropped: "aあい"
// needs 1 + 2 + 2 bytes, so a width of 4 keeps only three of them.
TEST(LineInput, TextIsCutToTheFieldWidthInBytes) {
  LineInputRequest req;
  req.mode = inputmode::FreeText;
  req.maxLength = 4;
  EXPECT_EQ(AcceptLineInput(req, "あいう").text, "あい");
  EXPECT_EQ(AcceptLineInput(req, "ｱｲｳｴ").text, "ｱｲｳｴ");
  EXPECT_EQ(AcceptLineInput(req, "aあい").text, "aあ");
  // A character without a Shift-JIS form counts as two bytes.
  EXPECT_EQ(SjisByteLength("a\xF0\x9F\x98\x80"), 3);
  EXPECT_EQ(AcceptLineInput(req, "abc\xF0\x9F\x98\x80").text, "abc");

  req.mode = 0;
  req.maxLength = 3;
  // The cut comes before the number is read, so the fourth digit never reaches the value.
  EXPECT_EQ(AcceptLineInput(req, "1234").intValue, 123);
}

// The reference key closes the input with kModalOk just as an accepted line does, so callers have
// to ask IsReferenceRequest before they use the values.
TEST(LineInput, EscapeAndReferenceKeyResults) {
  const LineInputResult esc = CancelLineInput();
  EXPECT_EQ(esc.modalResult, kModalCancel);
  EXPECT_TRUE(esc.text.empty());
  const LineInputResult ref = ReferenceLineInput();
  EXPECT_EQ(ref.modalResult, kModalOk);
  EXPECT_EQ(ref.closingKey, vk::F3);
  EXPECT_TRUE(ref.IsReferenceRequest());
  EXPECT_FALSE(esc.IsReferenceRequest());
}

class LineInputSessionTest : public ::testing::Test {
 protected:
  // Forty rows put the key bar on row 38, which the click tests rely on. The labels fill F1 and
  // F12; the ten dollar signs between them leave F2 to F11 empty.
  LineInputSessionTest() {
    screen.AttachStatusBar(&bar);
    screen.SetBeep(true);
    screen.Resize(1280, 24 * 40);
    screen.SetFuncKeys("編集|$$$$$$$$$$ﾒﾆｭｰ");
  }
  ChScreen screen;
  RecordingStatusBar bar;
};

TEST_F(LineInputSessionTest, ReferenceModesShowTheirKeyAndF3EndsWithAnEmptyBar) {
  struct Case {
    std::uint32_t mode;
    const char* labels;
  };
  // When both the scene and the chase bit are set, the scene label is the one shown.
  for (const Case& c :
       {Case{inputmode::SceneReference, "$$ｼｰﾝ参"}, Case{inputmode::ChaseReference, "$$ﾁｪｲｽ参"},
        Case{inputmode::ColorReference, "$$色参照"},
        Case{inputmode::SceneReference | inputmode::ChaseReference, "$$ｼｰﾝ参"}}) {
    LineInputRequest req;
    req.mode = c.mode;
    LineInputSession session(screen, req);
    EXPECT_EQ(screen.FuncKeyText(), c.labels);
    // Without its two dollar signs the expected string is the bare F3 label. Only the start is
    // compared because a label of five bytes is padded to six cells.
    EXPECT_TRUE(screen.Text(16, 38, 6).starts_with(std::string(c.labels).substr(2)))
        << screen.Text(16, 38, 6);
    EXPECT_TRUE(session.IsReferenceKey(vk::F3));
    EXPECT_FALSE(session.IsReferenceKey(vk::F4));
    // F3 covers columns 16 to 21 of the bar, so column 22 and the row above are misses.
    EXPECT_TRUE(session.IsReferenceClick(16, 38));
    EXPECT_TRUE(session.IsReferenceClick(21, 38));
    EXPECT_FALSE(session.IsReferenceClick(22, 38));
    EXPECT_FALSE(session.IsReferenceClick(16, 37));
    EXPECT_TRUE(session.ReferenceKey().IsReferenceRequest());
    EXPECT_EQ(screen.FuncKeyText(), "");
    // The reference key left the bar empty, so the starting labels are set again for the next
    // round.
    screen.SetFuncKeys("編集|$$$$$$$$$$ﾒﾆｭｰ");
  }
}

// With no reference bit set the bar is blank while the input runs, so neither F3 nor a click on
// its place means anything special. Enter puts the earlier labels back.
TEST_F(LineInputSessionTest, WithoutAReferenceBitF3IsAnOrdinaryKeyAndTheBarComesBack) {
  LineInputRequest req;
  req.maxLength = 3;
  LineInputSession session(screen, req);
  EXPECT_EQ(screen.FuncKeyText(), "");
  EXPECT_FALSE(session.IsReferenceKey(vk::F3));
  EXPECT_FALSE(session.IsReferenceClick(16, 38));
  const LineInputResult r = session.Enter("7");
  EXPECT_TRUE(r.Accepted());
  EXPECT_EQ(r.intValue, 7);
  EXPECT_EQ(screen.FuncKeyText(), "編集|$$$$$$$$$$ﾒﾆｭｰ");
  EXPECT_TRUE(bar.beeps.empty());
}

// A refusal also ends the session: the labels are back on the bar, and the caller has to open a
// new input to ask again.
TEST_F(LineInputSessionTest, ARejectedEntryIsReportedWithTheErrorBeep) {
  LineInputRequest req;
  req.maxLength = 5;
  req.intMin = 1;
  req.intMax = 512;
  LineInputSession session(screen, req);
  const LineInputResult r = session.Enter("513");
  EXPECT_FALSE(r.Accepted());
  EXPECT_EQ(bar.messages.back(), "範囲を超えています");
  EXPECT_EQ(bar.beeps, std::vector<BeepSound>{BeepSound::Error});
  EXPECT_EQ(screen.FuncKeyText(), "編集|$$$$$$$$$$ﾒﾆｭｰ");
}

TEST(LineInputLayout, PromptAndFieldLineUpWithTheCells) {
  LineInputRequest req;
  req.prompt = "ｼｰﾝ番号:";  // 8 bytes
  req.column = 10;
  req.row = 5;
  req.maxLength = 4;
  const LineInputLayout l = LayoutLineInput(req, 20);
  // At FontSize 20 a cell is 10 x 24 pixels, so column 10 starts at 100 and row 5 at 120, with the
  // text box 4 pixels lower. The prompt is 8 * 10 + 2 wide, and the field begins at its right
  // edge, 182.
  EXPECT_EQ(l.prompt, (PixelRect{100, 124, 100 + 8 * 10 + 2, 124 + 22}));
  EXPECT_EQ(l.field, (PixelRect{182, 124, 182 + 4 * 10 + 4, 124 + 24}));
  // Without a prompt no room is kept for one, and the field starts at the column itself.
  req.prompt.clear();
  EXPECT_EQ(LayoutLineInput(req, 20).field.left, 100);
}

}  // namespace
}  // namespace qzt
