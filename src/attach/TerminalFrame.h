#pragma once
// What the terminal should show: a grid of terminal cells, each a character with its
// colours. A double-width character takes two cells: the first holds it (span 2), the
// second is its continuation (span 0). Colours here are 0xRRGGBB.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qzt::attach {

struct TermCell {
  std::string glyph = " ";  // one UTF-8 character
  std::uint32_t fg = 0xC0C0C0;
  std::uint32_t bg = 0x000000;
  std::uint8_t span = 1;  // 1 one cell, 2 the first of two, 0 the second of two
  bool operator==(const TermCell&) const = default;
};

// Cells a character takes on a terminal: 2 for East Asian wide and fullwidth characters
// (what the terminals' own width tables say for the Japanese of the screen), else 1.
int GlyphWidth(std::string_view utf8Character);

class TerminalFrame {
 public:
  TerminalFrame(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const TermCell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y) * columns_ + x]; }
  // A cell, or a two-cell character at (x, y) and (x + 1, y); what does not fit is dropped.
  void Put(int x, int y, const TermCell& cell);
  void PutPair(int x, int y, const std::string& glyph, std::uint32_t fg, std::uint32_t bg);
  // UTF-8 text from (x, y), wide characters on two cells, cut at `endX`; the cells it took.
  int PutText(int x, int y, std::string_view utf8, std::uint32_t fg, std::uint32_t bg, int endX = 1 << 30);
  void Fill(int x, int y, int width, std::uint32_t fg, std::uint32_t bg);
  // Swaps the colours of the cells of a rectangle (a pressed key, a selection).
  void Invert(int x, int y, int width, int height);
  // Text of row y from x, `count` cells: for tests and for reading back.
  std::string Text(int x, int y, int count) const;

  int cursorX = 0, cursorY = 0;
  bool cursorVisible = false;

 private:
  int columns_, rows_;
  std::vector<TermCell> cells_;
};

}  // namespace qzt::attach
