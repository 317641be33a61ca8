/*
 * Holds a grid of terminal cells and draws characters, text and blanks into it, clipped to its
 * edges. PutText splits UTF-8 into characters, asks GlyphWidth how many cells each needs and hands
 * it to Put or PutPair; Fill goes through Put as well. Put and PutPair together keep the two
 * halves of a wide character (span 2, then span 0) from being separated.
 */
#include "attach/TerminalFrame.h"

#include <algorithm>
#include <utility>

#include "attach/DialogInput.h"

namespace qzt::attach {
namespace {

// Missing continuation bytes count as zero bits, so a cut character is not read past its end. E3
// 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042, a wide character for GlyphWidth.
char32_t CodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(s[0]);
  auto cont = [&](std::size_t i) { return i < s.size() ? static_cast<char32_t>(s[i] & 0x3F) : 0; };
  if (c < 0x80) return c;
  if (c < 0xE0) return (static_cast<char32_t>(c & 0x1F) << 6) | cont(1);
  if (c < 0xF0) return (static_cast<char32_t>(c & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  return (static_cast<char32_t>(c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
}

}  // namespace

int GlyphWidth(std::string_view utf8Character) {
  const char32_t cp = CodePoint(utf8Character);
  // Both ends are inclusive. Halfwidth katakana (U+FF61 to U+FF9F) fall in the gap after 0xFF60
  // and stay one cell wide.
  static constexpr std::pair<char32_t, char32_t> kWide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (const auto& [first, last] : kWide)
    if (cp >= first && cp <= last) return 2;
  return 1;
}

// Sizes below 1 become 1, so cell (0, 0) exists. `cells_` is sized from the clamped members, which
// must stay declared before it.
TerminalFrame::TerminalFrame(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_) * rows_) {}

void TerminalFrame::Put(int x, int y, const TermCell& cell) {
  if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
  TermCell& target = cells_[static_cast<std::size_t>(y) * columns_ + x];
  // Overwriting half of a two-cell character leaves the other half blank.
  if (target.span == 2 && x + 1 < columns_) cells_[static_cast<std::size_t>(y) * columns_ + x + 1] = TermCell{" ", target.fg, target.bg, 1};
  if (target.span == 0 && x > 0) cells_[static_cast<std::size_t>(y) * columns_ + x - 1] = TermCell{" ", target.fg, target.bg, 1};
  target = cell;
}

void TerminalFrame::PutPair(int x, int y, const std::string& glyph, std::uint32_t fg, std::uint32_t bg) {
  // A pair starting in the last column cannot fit, so a blank takes its place; at x = -1 Put drops
  // that blank too.
  if (x < 0 || x + 1 >= columns_ || y < 0 || y >= rows_) {
    Put(x, y, TermCell{" ", fg, bg, 1});
    return;
  }
  Put(x, y, TermCell{glyph, fg, bg, 2});
  Put(x + 1, y, TermCell{"", fg, bg, 0});
  cells_[static_cast<std::size_t>(y) * columns_ + x].span = 2;  // Put of the second cleared it
  cells_[static_cast<std::size_t>(y) * columns_ + x].glyph = glyph;
}

int TerminalFrame::PutText(int x, int y, std::string_view utf8, std::uint32_t fg, std::uint32_t bg, int endX) {
  endX = std::min(endX, columns_);
  const int start = x;
  for (const std::string& c : Utf8Characters(std::string(utf8))) {
    const unsigned char lead = static_cast<unsigned char>(c[0]);
    if (lead < 0x20 || lead == 0x7f) continue;  // control characters take no cell
    if (GlyphWidth(c) == 2) {
      // A wide character that would cross `endX` ends the text: at x = 4 with endX = 5 nothing
      // more is drawn, even if a narrow character follows.
      if (x + 2 > endX) break;
      PutPair(x, y, c, fg, bg);
      x += 2;
    } else {
      if (x + 1 > endX) break;
      Put(x, y, TermCell{c, fg, bg, 1});
      x += 1;
    }
  }
  return x - start;
}

void TerminalFrame::Fill(int x, int y, int width, std::uint32_t fg, std::uint32_t bg) {
  for (int i = 0; i < width; ++i) Put(x + i, y, TermCell{" ", fg, bg, 1});
}

// Only the colours change, so a second call with the same rectangle restores them.
void TerminalFrame::Invert(int x, int y, int width, int height) {
  for (int r = std::max(y, 0); r < std::min(y + height, rows_); ++r)
    for (int c = std::max(x, 0); c < std::min(x + width, columns_); ++c) {
      TermCell& cell = cells_[static_cast<std::size_t>(r) * columns_ + c];
      std::swap(cell.fg, cell.bg);
    }
}

// `count` is in cells; a continuation cell has an empty glyph, so a wide character appears once.
// Only the right edge is clipped: x and y must lie inside the frame.
std::string TerminalFrame::Text(int x, int y, int count) const {
  std::string text;
  for (int c = x; c < std::min(x + count, columns_); ++c) text += At(c, y).glyph;
  return text;
}

}  // namespace qzt::attach
