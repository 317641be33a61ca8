#pragma once
// The character screen: a grid of 128 x 64 cells of Shift-JIS bytes with colours and edge
// attributes, the output position and colours, the function-key bar and the status line.
// The shell paints the cells; this class keeps them and records which cells changed, so the
// shell repaints only those (writing the same text again invalidates nothing).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ColorSet.h"
#include "ui/FuncKeyBar.h"
#include "ui/ScreenGeometry.h"
#include "ui/StatusBar.h"

namespace qzt {

class IniFile;

// Cell attribute bits.
namespace cellattr {
constexpr std::uint32_t RaisedBar = 1;  // a raised bar in the foreground colour; no character
constexpr std::uint32_t EdgeLeft = 16, EdgeTop = 32, EdgeRight = 64, EdgeBottom = 128;
constexpr std::uint32_t OuterLeft = 256, OuterTop = 512, OuterRight = 1024, OuterBottom = 2048;
// Not stored: while the current attribute is Button, Print boxes its text as a button.
constexpr std::uint32_t Button = 4;
constexpr std::uint32_t ButtonFirst = 176;  // left, top, bottom
constexpr std::uint32_t ButtonMiddle = 160;  // top, bottom
constexpr std::uint32_t ButtonLast = 224;   // top, right, bottom
}  // namespace cellattr

struct ChCell {
  unsigned char ch = 0x20;
  ColorValue fg = 0xFFFFFF;
  ColorValue bg = 0x002200;
  std::uint32_t attr = 0;
  bool operator==(const ChCell&) const = default;
};

// The second byte of a level glyph: 0xF0 followed by 0x40 (lowest) .. 0x4F (full).
constexpr unsigned char kLevelGlyphLead = 0xF0;

class ChScreen {
 public:
  ChScreen();

  // --- colours and font (program INI: [Color] keys and [General] FontSize) ---
  // Reads FontSize and the colours, keeping the current values as defaults; FontSize is
  // limited to what a desktop `desktopWidth` pixels wide allows, at least 12, and even.
  void LoadColors(const IniFile& ini, int desktopWidth);
  bool SaveColors(IniFile& ini) const;
  ColorSet& Colors() { return colors_; }
  const ColorSet& Colors() const { return colors_; }
  ColorValue ColorOf(int code) const { return colors_.Of(code); }

  int FontSize() const { return fontSize_; }
  // Takes a new font height (even, >= 12); the shell then runs Resize.
  void SetFontSize(int fontSize);

  // --- output state ---
  void SetFg(int code) { fg_ = ColorOf(code); }
  void SetBg(int code) { bg_ = ColorOf(code); }
  void SetColors(int fgCode, int bgCode) {
    SetFg(fgCode);
    SetBg(bgCode);
  }
  void SetNormal() { SetColors(color::WinFg, color::WinBg); }
  void SetInverse(int bgCode) { SetColors(color::WinNgFg, bgCode); }
  void SetFgValue(ColorValue v) { fg_ = v; }
  void SetBgValue(ColorValue v) { bg_ = v; }
  ColorValue Fg() const { return fg_; }
  ColorValue Bg() const { return bg_; }
  void SetAttr(std::uint32_t attr) { attr_ = attr; }
  std::uint32_t Attr() const { return attr_; }

  // A column beyond 127 or a row beyond 63 (or below 0) leaves that coordinate unchanged.
  void Locate(int column, int row);
  int Column() const { return col_; }
  int Row() const { return row_; }

  // --- text output ---
  // Writes UTF-8 text, converted to Shift-JIS, from the output position; stops at column 127.
  void Print(std::string_view utf8);
  // The same for text that already is Shift-JIS.
  void PrintSjis(std::string_view sjis);
  // One character: the first UTF-8 character of `utf8`.
  void PrintChar(char32_t codePoint);
  // printf with one argument, formatted in Shift-JIS bytes so that widths count cells.
  // The format must hold exactly one conversion of the argument's kind (flags, width and
  // precision allowed, '*' not); otherwise nothing is printed and the result is false.
  bool PrintFmt(std::string_view format, std::string_view utf8);
  bool PrintInt(std::string_view format, long long value);
  bool PrintReal(std::string_view format, double value);
  void PrintSpaces(int count);
  // Recolours the background of `count` cells from the output position (text and foreground
  // kept), advancing it; the background code becomes the current background.
  void PaintBg(int count, int bgCode);
  // A level 0..255 as a two-cell glyph in the code's colour (pure blue below 16). The glyph
  // colour stays the current foreground.
  void PrintLevel(int value, int colorCode);
  void PrintLevelPair(int a, int b);
  // Blanks a whole visible row: rows above the information line in WinFg on WinBg, the
  // information line and below in WinNgFg on ScreenBg. Ignored before the first Resize.
  void ClearRow(int row);

  // --- function-key bar ---
  void SetFuncKeys(std::string_view labels);
  const std::string& FuncKeyText() const { return funcKeys_; }
  const std::string& PreviousFuncKeyText() const { return previousFuncKeys_; }
  // Outlines the button of F1..F12 (other keys do nothing); ClearFlash removes it. While
  // FlashedKey() names the button's cells the shell draws a frame in WinNgFg inside them.
  void FlashFuncKey(int key);
  void ClearFlash();
  std::optional<CellRect> FlashedKey() const { return flash_; }

  // --- status line ---
  void AttachStatusBar(StatusBar* bar) { statusBar_ = bar; }
  void SetBeep(bool on) { beep_ = on; }
  bool BeepEnabled() const { return beep_; }
  void ShowStatus(std::string_view text);
  const std::string& StatusText() const { return statusText_; }
  // With the error beep when the text is not empty and beeping is on.
  void ShowStatusBeep(std::string_view text);
  // Beeps through the status bar when beeping is on.
  void Beep(BeepSound sound);

  // --- size ---
  // Applies a new client size: blanks the old key-bar rows, recomputes the visible columns
  // and rows and the key-bar row, redraws the key bar and invalidates everything.
  void Resize(int clientWidth, int clientHeight);
  int VisibleColumns() const { return visibleCols_; }
  int VisibleRows() const { return visibleRows_; }
  int KeyBarRow() const { return keyBarRow_; }  // -1 before the first Resize

  // --- reading the grid ---
  const ChCell& Cell(int column, int row) const { return cells_[row][column]; }
  // Text of `count` cells from (column, row), decoded from Shift-JIS.
  std::string Text(int column, int row, int count) const;

  // --- invalidation: what the shell must repaint ---
  const std::vector<CellRect>& InvalidCells() const { return invalid_; }
  bool AllInvalid() const { return allInvalid_; }
  void Invalidate(const CellRect& cells);
  void InvalidateAll() { allInvalid_ = true; }
  void ClearInvalid();

 private:
  void WriteCells(std::string_view sjis);
  bool PutCell(int column, int row, const ChCell& cell);
  void DrawFuncKeyBar();

  ChCell cells_[kGridRows][kGridColumns];
  ColorSet colors_;
  int fontSize_ = kDefaultFontSize;
  int col_ = 0, row_ = 0;
  ColorValue fg_ = 0xFFFFFF, bg_ = 0x002200;
  std::uint32_t attr_ = 0;
  int visibleCols_ = kGridColumns, visibleRows_ = kGridRows, keyBarRow_ = -1;
  std::string funcKeys_, previousFuncKeys_;
  std::optional<CellRect> flash_;
  StatusBar* statusBar_ = nullptr;
  bool beep_ = false;
  std::string statusText_;
  std::vector<CellRect> invalid_;
  bool allInvalid_ = false;
};

}  // namespace qzt
