/*
 * Checks the character grid that the windows draw on: 128 by 64 cells, each holding one Shift_JIS
 * byte with its colours and attribute. Text goes in at the position set by Locate, is converted to
 * bytes, and moves the column on; changed cells are collected as invalid rectangles until
 * ClearInvalid. The tests follow this path through plain, formatted and level printing, with care
 * for characters of two bytes that meet an edge or a cut. The rest covers clearing rows, status
 * messages with their beep, and colours loaded from and saved to an ini file.
 */
#include "ui/ChScreen.h"

#include <gtest/gtest.h>

#include <fstream>

#include "RecordingStatusBar.h"
#include "TempFolder.h"
#include "util/IniFile.h"

namespace qzt {
namespace {

class ChScreenTest : public ::testing::Test {
 protected:
  // Reads the raw bytes back from the cells, so a full-width character gives two chars, and
  // expectations are written as Shift_JIS escapes.
  std::string Bytes(int col, int row, int n) const {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(screen.Cell(c, row).ch);
    return s;
  }
  ChScreen screen;
};

TEST_F(ChScreenTest, StartsBlankWhiteOnDarkGreen) {
  const ChCell& cell = screen.Cell(127, 63);
  EXPECT_EQ(cell, (ChCell{0x20, 0xFFFFFF, 0x002200, 0}));
  EXPECT_EQ(screen.Column(), 0);
  // There is no key bar until Resize has told the screen its size; ClearRow relies on this too.
  EXPECT_EQ(screen.KeyBarRow(), -1);
}

struct PrintCase {
  const char* name;
  int column;
  const char* text;
  const char* expectedBytes;  // cells from `column`
  // One past the last cell written, so 128 means the row is full. Print can leave the column there
  // although Locate does not accept 128.
  int endColumn;
};

// ChScreenTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PrintAtEdge : public ChScreenTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintAtEdge, WritesBytesIntoCellsAndStopsAtTheLastColumn) {
  const PrintCase& c = GetParam();
  screen.Locate(c.column, 5);
  screen.Print(c.text);
  const std::string expected = c.expectedBytes;
  EXPECT_EQ(Bytes(c.column, 5, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(screen.Column(), c.endColumn);
}

// In the expected bytes the literal is split before "A" because a hex escape takes in every hex
// digit that follows: "\xA0A" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAtEdge,
    ::testing::Values(
        PrintCase{"HalfWidth", 0, "AB", "AB", 2},
        PrintCase{"HalfWidthKatakanaIsOneCell", 10, "ｼｰﾝ", "\xBC\xB0\xDD", 13},
        PrintCase{"FullWidthTakesTwoCells", 10, "あA", "\x82\xA0" "A", 13},
        PrintCase{"FullWidthAtColumn126FillsTheLastTwo", 126, "あ", "\x82\xA0", 128},
        // Half a character would pair with whatever follows: a blank takes its place.
        PrintCase{"FullWidthAtColumn127BecomesABlank", 127, "あ", " ", 128},
        PrintCase{"HalfWidthStopsAtTheEdge", 125, "ABCDE", "ABC", 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChScreenTest, ColoursAndAttributeGoWithEveryByte) {
  screen.SetColors(color::HeaderR, color::WinBg);
  screen.SetAttr(cellattr::EdgeTop);
  screen.Locate(3, 2);
  screen.Print("漢");
  for (int c : {3, 4}) {
    EXPECT_EQ(screen.Cell(c, 2).fg, 0x6666CCu);
    EXPECT_EQ(screen.Cell(c, 2).bg, 0x333322u);
    EXPECT_EQ(screen.Cell(c, 2).attr, cellattr::EdgeTop);
  }
}

// The first cell, the middle cells and the last cell get different attributes, which together draw
// the box. A single letter is both first and last and gets the value of a first cell, 176.
TEST_F(ChScreenTest, ButtonAttributeBoxesTheText) {
  screen.SetAttr(cellattr::Button);
  screen.Locate(0, 0);
  screen.Print("ABC");
  EXPECT_EQ(screen.Cell(0, 0).attr, 176u);
  EXPECT_EQ(screen.Cell(1, 0).attr, 160u);
  EXPECT_EQ(screen.Cell(2, 0).attr, 224u);

  screen.Locate(0, 1);
  screen.Print("X");
  EXPECT_EQ(screen.Cell(0, 1).attr, 176u);
  EXPECT_EQ(screen.Attr(), cellattr::Button);  // the rule applies to the cells only
}

TEST_F(ChScreenTest, InvalidatesOnlyTheChangedRun) {
  screen.Locate(10, 3);
  screen.Print("HELLO");
  ASSERT_EQ(screen.InvalidCells().size(), 1u);
  EXPECT_EQ(screen.InvalidCells()[0], (CellRect{10, 3, 5, 1}));
  // Invalid rectangles add up until they are cleared, so each step starts from an empty list to
  // show its own change only.
  screen.ClearInvalid();

  screen.Locate(10, 3);
  screen.Print("HELLO");
  EXPECT_TRUE(screen.InvalidCells().empty()) << "identical text must not repaint";

  screen.Locate(10, 3);
  // "HEL" is already there at columns 10 to 12; only "P!" differs from "LO", which gives a
  // rectangle of two cells from column 13.
  screen.Print("HELP!");  // first change at column 13, run ends at 15
  ASSERT_EQ(screen.InvalidCells().size(), 1u);
  EXPECT_EQ(screen.InvalidCells()[0], (CellRect{13, 3, 2, 1}));
  screen.ClearInvalid();

  screen.SetBg(color::WinBg);  // same text, new colour: a change
  screen.Locate(10, 3);
  screen.Print("H");
  EXPECT_EQ(screen.InvalidCells().size(), 1u);
}

TEST_F(ChScreenTest, HalfACharacterIsNeverStored) {
  screen.Locate(0, 0);
  // PrintSjis takes bytes that are already Shift_JIS. 0x82 opens a two-byte character, and with no
  // second byte a blank is stored in its place.
  screen.PrintSjis("A\x82");  // the text ends inside a character
  EXPECT_EQ(Bytes(0, 0, 2), "A ");
  screen.Locate(0, 1);
  // The precision counts Shift_JIS bytes: two of them are the "a" and the first half of the next
  // character, which becomes a blank.
  ASSERT_TRUE(screen.PrintFmt("%.2s", "aあ"));  // the precision cuts the character
  EXPECT_EQ(Bytes(0, 1, 2), "a ");
  EXPECT_EQ(screen.Column(), 2);
}

TEST_F(ChScreenTest, EmptyTextDoesNothing) {
  screen.Locate(4, 4);
  screen.Print("");
  EXPECT_EQ(screen.Column(), 4);
  EXPECT_TRUE(screen.InvalidCells().empty());
}

TEST_F(ChScreenTest, LocateIgnoresCoordinatesOutsideTheGrid) {
  screen.Locate(20, 10);
  // Column and row are checked separately: 128 is refused and the column stays 20, while row 11 is
  // taken.
  screen.Locate(128, 11);
  EXPECT_EQ(screen.Column(), 20);
  EXPECT_EQ(screen.Row(), 11);
  screen.Locate(21, 64);
  EXPECT_EQ(screen.Column(), 21);
  EXPECT_EQ(screen.Row(), 11);
  screen.Locate(-1, -1);
  EXPECT_EQ(screen.Column(), 21);
  EXPECT_EQ(screen.Row(), 11);
}

TEST_F(ChScreenTest, PrintFmtCountsWidthsInCells) {
  screen.Locate(0, 0);
  // The text is converted before it is formatted. In UTF-8 it would be 6 bytes and get no padding
  // at all; as Shift_JIS it is 4 bytes, one for each cell.
  ASSERT_TRUE(screen.PrintFmt("[%-6s]", "あい"));  // 4 bytes of text, padded by 2
  EXPECT_EQ(Bytes(0, 0, 8), "[\x82\xA0\x82\xA2  ]");

  screen.Locate(0, 1);
  ASSERT_TRUE(screen.PrintInt("%04d", 42));
  // Follows on from the four cells of "0042"; the width of 5 puts two blanks before "2.5", which
  // makes nine cells.
  ASSERT_TRUE(screen.PrintReal("%5.1f", 2.5));
  EXPECT_EQ(Bytes(0, 1, 9), "0042  2.5");
}

TEST_F(ChScreenTest, PrintFmtRefusesFormatsThatDoNotMatchTheirValue) {
  screen.Locate(0, 0);
  // Each format here has the wrong type, the wrong number of conversions, a width taken from the
  // arguments or one that is too large. A refused call prints nothing, which is why the accepted
  // text further down starts at column 0.
  for (const char* format : {"%d", "%s %s", "%*s", "no conversion", "%n", "%99999s"}) {
    EXPECT_FALSE(screen.PrintFmt(format, "x")) << format;
  }
  EXPECT_FALSE(screen.PrintInt("%s", 1));
  EXPECT_FALSE(screen.PrintReal("%d", 1.0));
  // A doubled percent sign prints one and does not count as a conversion.
  EXPECT_TRUE(screen.PrintFmt("100%% %s", "x"));
  EXPECT_EQ(Bytes(0, 0, 6), "100% x");
}

TEST_F(ChScreenTest, PaintBgRecoloursOnlyTheBackground) {
  screen.SetColors(color::WinFg, color::WinBg);
  screen.Locate(0, 0);
  screen.Print("AB");
  // Print has left the column at 2, so the position goes back to the start; PaintBg works from the
  // current column and moves it on by 2.
  screen.Locate(0, 0);
  screen.PaintBg(2, color::Cursor);
  EXPECT_EQ(screen.Cell(1, 0).ch, 'B');
  EXPECT_EQ(screen.Cell(1, 0).fg, 0xFFFFFFu);
  EXPECT_EQ(screen.Cell(1, 0).bg, 0x33AA33u);
  EXPECT_EQ(screen.Cell(2, 0).bg, 0x002200u);
  EXPECT_EQ(screen.Column(), 2);
}

TEST_F(ChScreenTest, LevelGlyphsHaveSixteenHeightsAndTurnBlueWhenLow) {
  screen.Locate(0, 0);
  screen.PrintLevel(255, color::HeaderG);
  screen.PrintLevel(15, color::HeaderG);
  screen.PrintLevelPair(16, 128);
  // Each level takes two cells, and the second byte is 0x40 plus the level divided by 16: 255
  // gives 0x4F, 15 gives 0x40, 16 gives 0x41 and 128 gives 0x48.
  EXPECT_EQ(Bytes(0, 0, 8), "\xF0\x4F\xF0\x40\xF0\x41\xF0\x48");
  EXPECT_EQ(screen.Cell(0, 0).fg, 0x66CC66u);  // HeaderG
  EXPECT_EQ(screen.Cell(2, 0).fg, 0xFF0000u);  // pure blue below 16
  EXPECT_EQ(screen.Cell(4, 0).fg, 0x66CC66u);  // pair: first in HeaderG
  EXPECT_EQ(screen.Cell(6, 0).fg, 0x33CCCCu);  // second in HeaderY
}

TEST_F(ChScreenTest, ClearRowUsesWindowColoursAboveTheInformationLine) {
  screen.ClearRow(3);  // no key-bar row yet: nothing
  EXPECT_TRUE(screen.InvalidCells().empty());

  screen.Resize(100 * 10, 40 * 24);  // FontSize 20: 100 columns, 40 rows, key bar on 38
  ASSERT_EQ(screen.KeyBarRow(), 38);
  screen.Locate(0, 36);
  screen.Print("XYZ");
  screen.ClearRow(36);
  // Row 37 is the information line just above the key bar. It gets the screen background, while
  // rows higher up get the window background.
  screen.ClearRow(37);
  screen.ClearRow(64);  // outside: ignored
  EXPECT_EQ(screen.Text(0, 36, 3), "   ");
  EXPECT_EQ(screen.Cell(0, 36).bg, 0x333322u);  // WinBg
  EXPECT_EQ(screen.Cell(0, 37).fg, 0x660000u);  // WinNgFg
  EXPECT_EQ(screen.Cell(0, 37).bg, 0x002200u);  // ScreenBg
  EXPECT_EQ(screen.Cell(99, 36).bg, 0x333322u);
  EXPECT_EQ(screen.Cell(100, 36).bg, 0x002200u) << "only the visible columns";
}

TEST_F(ChScreenTest, ErrorBeepOnlyWithTextAndWhenEnabled) {
  RecordingStatusBar bar;
  screen.AttachStatusBar(&bar);
  // The beep is off at first: the message is still shown, but without a sound. An empty text
  // clears the status and stays silent even with the beep on.
  screen.ShowStatusBeep("失敗");
  EXPECT_TRUE(bar.beeps.empty());
  screen.SetBeep(true);
  screen.ShowStatusBeep("");
  EXPECT_TRUE(bar.beeps.empty());
  screen.ShowStatusBeep("失敗");
  EXPECT_EQ(bar.beeps, std::vector<BeepSound>{BeepSound::Error});
  EXPECT_EQ(bar.messages, (std::vector<std::string>{"失敗", "", "失敗"}));
  EXPECT_EQ(screen.StatusText(), "失敗");
}

TEST(ColorSet, CodesGiveTheirColoursAndUnknownCodesBlack) {
  ColorSet colors;
  EXPECT_EQ(colors.Of(color::ScreenBg), 0x002200u);
  EXPECT_EQ(colors.Of(color::FrameNeg), 0x996666u);
  EXPECT_EQ(colors.Of(5), 0xCCCC33u);
  EXPECT_EQ(colors.Of(color::PureRed), 0x0000FFu);
  EXPECT_EQ(colors.Of(color::PureCyan), 0xFFFF00u);
  // Unknown codes give 0, the same value as black, so a caller cannot tell the two apart from the
  // result.
  for (int code : {0, 12, 18, 26, 53, 56, 59, 1000, -3}) EXPECT_EQ(colors.Of(code), 0u) << code;
  // Code 5 and the pure colours can be read but not changed; Set answers false and keeps the old
  // value.
  EXPECT_FALSE(colors.Set(5, 0x123456));
  EXPECT_FALSE(colors.Set(color::PureRed, 0x123456));
  EXPECT_EQ(colors.Of(color::PureRed), 0x0000FFu);
}

TEST(ChScreenColors, LoadKeepsCurrentValuesForMissingKeysAndSaveWritesAllNineteen) {
  TempFolder folder;
  const std::string path = folder.Path("qzt.ini");
  {
    // The inner block closes the file, so its text is written out before IniFile reads it. The
    // lower-case names show that sections and keys are found regardless of case.
    std::ofstream f(path);
    f << "[color]\nwinbg=255\n[GENERAL]\nfontsize=21\n";
  }
  ChScreen screen;
  IniFile ini(path);
  screen.LoadColors(ini, 1920);
  EXPECT_EQ(screen.ColorOf(color::WinBg), 255u);
  EXPECT_EQ(screen.ColorOf(color::Cursor), 0x33AA33u);
  // The stored size of 21 is not kept as it is: it becomes 20, and 20 is what SaveColors writes
  // back.
  EXPECT_EQ(screen.FontSize(), 20);

  ASSERT_TRUE(screen.Colors().Set(color::HeaderM, 0x010203));
  ASSERT_TRUE(screen.SaveColors(ini));
  // A second IniFile reads the values from disk, not from the object that wrote them. They are
  // decimal in the file: 8704 is 0x002200 and 10053222 is 0x996666.
  IniFile reread(path);
  EXPECT_EQ(reread.ReadInteger("Color", "HeaderM", -1), 0x010203);
  EXPECT_EQ(reread.ReadInteger("Color", "ScreenBg", -1), 8704);
  EXPECT_EQ(reread.ReadInteger("Color", "FrameNeg", -1), 10053222);
  EXPECT_EQ(reread.ReadInteger("General", "FontSize", -1), 20);
  for (const auto& c : kConfigurableColors)
    EXPECT_TRUE(reread.ValueExists("Color", c.iniKey)) << c.iniKey;
}

}  // namespace
}  // namespace qzt
