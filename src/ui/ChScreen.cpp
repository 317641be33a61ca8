/*
 * Turns text, numbers, level glyphs and key labels into cell writes and collects the rectangles
 * that need repainting. Text output converges on WriteCells, which starts at the shared output
 * position, uses the current colours and attribute, and moves the column on. PutCell compares
 * before it stores, and its result decides whether a rectangle is recorded. Cells hold resolved
 * colour values, not codes, so a newly loaded colour set shows only in cells written afterwards.
 * Resize must have run once before the key bar or ClearRow draws anything, because the key-bar row
 * starts at -1.
 */
#include "ui/ChScreen.h"

#include <algorithm>

#include "ui/ByteFormat.h"
#include "ui/StatusBar.h"
#include "ui/VirtualKeys.h"
#include "util/IniFile.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {
constexpr std::size_t kMaxInvalidRects = 256;  // beyond that the shell repaints everything
constexpr ColorValue kGroupDigitColor = 0x008000;

// Encodes one code point by its size class, six bits per continuation byte. U+3042 takes the
// three-byte branch and gives E3 81 82.
std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}
}  // namespace

ChScreen::ChScreen() = default;

void ChScreen::LoadColors(const IniFile& ini, int desktopWidth) {
  fontSize_ = ClampFontSize(ini.ReadInteger("General", "FontSize", fontSize_), desktopWidth);
  colors_.Load(ini);
}

bool ChScreen::SaveColors(IniFile& ini) const {
  const bool font = ini.WriteInteger("General", "FontSize", fontSize_);
  // The colours are saved first, so a failed font write does not keep && from saving them.
  return colors_.Save(ini) && font;
}

void ChScreen::SetFontSize(int fontSize) {
  fontSize = std::max(fontSize, kMinFontSize);
  // Rounds down to an even height: 17 becomes 16.
  fontSize_ = fontSize - fontSize % 2;
  InvalidateAll();
}

void ChScreen::Locate(int column, int row) {
  if (column >= 0 && column < kGridColumns) col_ = column;
  if (row >= 0 && row < kGridRows) row_ = row;
}

// The indexes are not checked here, so callers must keep them inside the grid. The result tells
// the caller whether the cell really changed.
bool ChScreen::PutCell(int column, int row, const ChCell& cell) {
  ChCell& target = cells_[row][column];
  if (target == cell) return false;
  target = cell;
  return true;
}

// The output column can end at 128, one past the grid. The loop condition then makes further
// writes on that row do nothing until Locate sets a new column.
void ChScreen::WriteCells(std::string_view sjis) {
  const int n = static_cast<int>(sjis.size());
  int firstChanged = -1;
  // The box edges depend on the position in the string, not on the column: "Save" gets First,
  // Middle, Middle, Last. A button label must therefore be written in one call, or each piece gets
  // its own box.
  auto attrOf = [&](int i) -> std::uint32_t {
    if (attr_ != cellattr::Button) return attr_;
    if (i == 0) return cellattr::ButtonFirst;
    if (i == n - 1) return cellattr::ButtonLast;
    return cellattr::ButtonMiddle;
  };
  auto put = [&](int i, unsigned char byte) {
    if (PutCell(col_, row_, ChCell{byte, fg_, bg_, attrOf(i)}) && firstChanged < 0)
      firstChanged = col_;
    ++col_;
  };
  for (int i = 0; i < n && col_ < kGridColumns; ++i) {
    const auto byte = static_cast<unsigned char>(sjis[i]);
    if (!IsSjisLeadByte(byte)) {
      put(i, byte);
      continue;
    }
    // A double-byte character needs two cells; one that does not fit in the grid, or that
    // lost its second byte, becomes a blank so that no cell holds half a character.
    if (i + 1 >= n || col_ + 1 >= kGridColumns) {
      put(i, ' ');
      if (i + 1 < n) ++i;
      continue;
    }
    // Both bytes are stored as a pair and the second is not tested, because a Shift-JIS second
    // byte can itself lie in the lead-byte range.
    put(i, byte);
    ++i;
    put(i, static_cast<unsigned char>(sjis[i]));
  }
  // One rectangle runs from the first changed cell to the end of the write. "ABD" over "ABC" at
  // column 10 invalidates only column 12, while "XBC" invalidates columns 10 to 12.
  if (firstChanged >= 0) Invalidate({firstChanged, row_, col_ - firstChanged, 1});
}

void ChScreen::Print(std::string_view utf8) {
  if (utf8.empty()) return;
  WriteCells(Utf8ToSjis(utf8));
}

void ChScreen::PrintSjis(std::string_view sjis) { WriteCells(sjis); }

void ChScreen::PrintChar(char32_t codePoint) { Print(Utf8Of(codePoint)); }

// Converting to Shift-JIS before formatting makes widths match cells: two kanji under "%-6s" are 4
// bytes plus 2 spaces. In UTF-8 they would already fill 6 bytes and get no padding. A rejected
// format leaves the grid and the output position untouched.
bool ChScreen::PrintFmt(std::string_view format, std::string_view utf8) {
  auto bytes = FormatText(Utf8ToSjis(format), Utf8ToSjis(utf8));
  if (!bytes) return false;
  WriteCells(*bytes);
  return true;
}

bool ChScreen::PrintInt(std::string_view format, long long value) {
  auto bytes = FormatInteger(Utf8ToSjis(format), value);
  if (!bytes) return false;
  WriteCells(*bytes);
  return true;
}

bool ChScreen::PrintReal(std::string_view format, double value) {
  auto bytes = FormatReal(Utf8ToSjis(format), value);
  if (!bytes) return false;
  WriteCells(*bytes);
  return true;
}

void ChScreen::PrintSpaces(int count) {
  if (count <= 0) return;
  // Capping the count at one row bounds the temporary string; WriteCells would cut the rest off
  // anyway.
  WriteCells(std::string(static_cast<std::size_t>(std::min(count, kGridColumns)), ' '));
}

void ChScreen::PaintBg(int count, int bgCode) {
  SetBg(bgCode);
  int firstChanged = -1;
  for (int i = 0; i < count && col_ < kGridColumns; ++i, ++col_) {
    // Works on a copy of the cell, so that PutCell can still compare it with the stored one.
    ChCell cell = cells_[row_][col_];
    cell.bg = bg_;
    if (PutCell(col_, row_, cell) && firstChanged < 0) firstChanged = col_;
  }
  if (firstChanged >= 0) Invalidate({firstChanged, row_, col_ - firstChanged, 1});
}

void ChScreen::PrintLevel(int value, int colorCode) {
  value = std::clamp(value, 0, 255);
  SetFg(value < 16 ? color::PureBlue : colorCode);
  // Sixteen values share one glyph: 200 / 16 = 12 gives second byte 0x4C, and 255 gives 0x4F.
  const char glyph[2] = {static_cast<char>(kLevelGlyphLead), static_cast<char>(0x40 + value / 16)};
  WriteCells(std::string_view(glyph, 2));
}

void ChScreen::PrintLevelPair(int a, int b) {
  PrintLevel(a, color::HeaderG);
  PrintLevel(b, color::HeaderY);
}

// Writes through PutCell directly, so the output position and colours stay as they are. With the
// key bar on row 38, rows from 37 down take the lower colours.
void ChScreen::ClearRow(int row) {
  if (row < 0 || row >= kGridRows || keyBarRow_ < 0) return;
  const bool lower = row >= keyBarRow_ - 1;
  const ChCell blank{' ', ColorOf(lower ? color::WinNgFg : color::WinFg),
                     ColorOf(lower ? color::ScreenBg : color::WinBg), 0};
  int firstChanged = -1, lastChanged = -1;
  for (int c = 0; c < visibleCols_; ++c) {
    if (PutCell(c, row, blank)) {
      if (firstChanged < 0) firstChanged = c;
      lastChanged = c;
    }
  }
  if (firstChanged >= 0) Invalidate({firstChanged, row, lastChanged - firstChanged + 1, 1});
}

void ChScreen::SetFuncKeys(std::string_view labels) {
  // The old labels must be saved before they are overwritten. Setting the same labels twice makes
  // both texts equal.
  previousFuncKeys_ = funcKeys_;
  funcKeys_ = std::string(labels);
  DrawFuncKeyBar();
}

void ChScreen::DrawFuncKeyBar() {
  if (keyBarRow_ < 0) return;
  // The bar is drawn with the output machinery; the caller's output state is kept.
  const int col = col_, row = row_;
  const ColorValue fg = fg_, bg = bg_;
  const std::uint32_t attr = attr_;

  const FuncKeyLabels keys = ParseFuncKeyLabels(funcKeys_);
  Locate(1, keyBarRow_);
  for (int i = 0; i < kFuncKeyCount; ++i) {
    // Each group of four keys is preceded by its first key's number: '1', '5' and '9'. The layout
    // relies on the column advancing through digit, label and one-cell gap, and FuncKeyColumn must
    // agree with it for the flash frame to fit.
    if (i % 4 == 0) {
      SetFgValue(kGroupDigitColor);
      SetBg(color::WinNgFg);
      attr_ = 0;
      const char digit = static_cast<char>('1' + i);
      WriteCells(std::string_view(&digit, 1));
    }
    const FuncKeyLabel& key = keys[i];
    SetFg(color::WinNgFg);
    SetBg(key.state == FuncKeyState::Enabled ? color::Button : color::WinBg);
    attr_ = key.state == FuncKeyState::Empty ? 0 : cellattr::ButtonMiddle;
    WriteCells(key.state == FuncKeyState::Empty ? std::string(kFuncKeyWidth, ' ') : key.sjis);
    SetColors(color::WinFg, color::ScreenBg);
    attr_ = 0;
    WriteCells(" ");
  }
  // The column is restored directly because it may be 128 after a full row, a value Locate would
  // ignore.
  col_ = col, row_ = row, fg_ = fg, bg_ = bg, attr_ = attr;
}

void ChScreen::FlashFuncKey(int key) {
  if (key < vk::F1 || key > vk::F12 || keyBarRow_ < 0) return;
  // The previous button must be invalidated before its rectangle is replaced, or its outline would
  // stay on the screen.
  ClearFlash();
  flash_ = CellRect{FuncKeyColumn(key - vk::F1), keyBarRow_, kFuncKeyWidth, 1};
  Invalidate(*flash_);
}

void ChScreen::ClearFlash() {
  if (!flash_) return;
  Invalidate(*flash_);
  flash_.reset();
}

void ChScreen::ShowStatus(std::string_view text) {
  // The text is kept even when no status bar is attached, so StatusText() still returns it.
  statusText_ = std::string(text);
  if (statusBar_) statusBar_->ShowMessage(text);
}

void ChScreen::ShowStatusBeep(std::string_view text) {
  if (!text.empty()) Beep(BeepSound::Error);
  ShowStatus(text);
}

void ChScreen::Beep(BeepSound sound) {
  if (beep_ && statusBar_) statusBar_->Beep(sound);
}

void ChScreen::Resize(int clientWidth, int clientHeight) {
  // Both rows are blanked before the sizes change, since ClearRow depends on the old key-bar row
  // and column count. On the first call the row is -1 and both calls return at once.
  ClearRow(keyBarRow_);
  ClearRow(keyBarRow_ - 1);
  visibleCols_ = VisibleColumnsFor(clientWidth, fontSize_);
  visibleRows_ = VisibleRowsFor(clientHeight, fontSize_);
  keyBarRow_ = visibleRows_ - 2;
  DrawFuncKeyBar();
  InvalidateAll();
}

std::string ChScreen::Text(int column, int row, int count) const {
  if (row < 0 || row >= kGridRows || column < 0) return {};
  std::string bytes;
  // Reads raw cell bytes, so the range should begin on a character's first cell for the decoding
  // to line up.
  for (int c = column; c < column + count && c < kGridColumns; ++c)
    bytes += static_cast<char>(cells_[row][c].ch);
  return SjisToUtf8(bytes);
}

void ChScreen::Invalidate(const CellRect& cells) {
  if (cells.Empty() || allInvalid_) return;
  // The 257th rectangle replaces the whole list with the all-invalid flag. Later rectangles are
  // then dropped until ClearInvalid resets it.
  if (invalid_.size() >= kMaxInvalidRects) {
    allInvalid_ = true;
    invalid_.clear();
    return;
  }
  invalid_.push_back(cells);
}

void ChScreen::ClearInvalid() {
  invalid_.clear();
  allInvalid_ = false;
}

}  // namespace qzt
