#include "attach/TerminalPainter.h"

#include <cstring>
#include <vector>

namespace qzt::attach {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Squared(int a, int b) { return (a - b) * (a - b); }

int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (Squared(kCubeLevels[i], v) < Squared(kCubeLevels[best], v)) best = i;
  return best;
}

}  // namespace

int NearestPaletteColor(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
  const int cubeDistance = Squared(kCubeLevels[ri], r) + Squared(kCubeLevels[gi], g) + Squared(kCubeLevels[bi], b);
  // The grey ramp 232..255: 8, 18, ..., 238.
  const int mean = (r + g + b) / 3;
  const int gi2 = std::max(0, std::min(23, (mean - 8 + 5) / 10));
  const int grey = 8 + 10 * gi2;
  const int greyDistance = Squared(grey, r) + Squared(grey, g) + Squared(grey, b);
  if (greyDistance < cubeDistance) return 232 + gi2;
  return 16 + 36 * ri + 6 * gi + bi;
}

ColorMode ChooseColorMode(const char* colorTerm, bool terminfoRgb) {
  if (colorTerm && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
    return ColorMode::TrueColor;
  return terminfoRgb ? ColorMode::TrueColor : ColorMode::Palette256;
}

std::string TerminalPainter::Enter() {
  // Alternate screen, no cursor, mouse button presses as SGR reports, no line wrap.
  return "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1006h\x1b[?7l\x1b[0m\x1b[2J";
}

std::string TerminalPainter::Leave() {
  return "\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
}

void TerminalPainter::MoveTo(std::string& out, int x, int y) {
  if (x == x_ && y == y_) return;
  out += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
  x_ = x;
  y_ = y;
}

void TerminalPainter::Colour(std::string& out, bool foreground, std::uint32_t rgb) const {
  if (mode_ == ColorMode::TrueColor) {
    out += foreground ? "38;2;" : "48;2;";
    out += std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
           std::to_string(rgb & 0xFF);
  } else {
    out += foreground ? "38;5;" : "48;5;";
    out += std::to_string(NearestPaletteColor(rgb));
  }
}

void TerminalPainter::Pen(std::string& out, std::uint32_t fg, std::uint32_t bg) {
  if (fg_ == fg && bg_ == bg) return;
  out += "\x1b[";
  if (fg_ != fg) Colour(out, true, fg);
  if (fg_ != fg && bg_ != bg) out += ";";
  if (bg_ != bg) Colour(out, false, bg);
  out += "m";
  fg_ = fg;
  bg_ = bg;
}

std::string TerminalPainter::Paint(const TerminalFrame& next) {
  std::string out;
  const bool full = !last_ || last_->Columns() != next.Columns() || last_->Rows() != next.Rows();
  if (full) {
    out += "\x1b[0m\x1b[2J";
    fg_.reset();
    bg_.reset();
    x_ = y_ = -1;
  }
  const int columns = next.Columns();
  out += "\x1b[?25l";  // no cursor flickering over the cells being drawn
  std::vector<char> dirty(static_cast<std::size_t>(columns));
  for (int y = 0; y < next.Rows(); ++y) {
    for (int x = 0; x < columns; ++x) dirty[x] = full || !(next.At(x, y) == last_->At(x, y));
    // A two-cell character is drawn and replaced as a whole, on either frame.
    for (bool changed = true; changed && !full;) {
      changed = false;
      for (int x = 0; x < columns; ++x) {
        if (!dirty[x]) continue;
        for (const TerminalFrame* f : {&next, static_cast<const TerminalFrame*>(&*last_)}) {
          const int partner = f->At(x, y).span == 2 ? x + 1 : f->At(x, y).span == 0 ? x - 1 : -1;
          if (partner >= 0 && partner < columns && !dirty[partner]) dirty[partner] = changed = true;
        }
      }
    }
    for (int x = 0; x < columns; ++x) {
      if (!dirty[x]) continue;
      if (y == next.Rows() - 1 && x == columns - 1) continue;  // the last cell would scroll some terminals
      const TermCell& cell = next.At(x, y);
      if (cell.span == 0) continue;  // drawn with its first half
      MoveTo(out, x, y);
      Pen(out, cell.fg, cell.bg);
      if (cell.span == 2 && GlyphWidth(cell.glyph) != 2) {
        // A character the terminal may draw one or two cells wide: blank both cells first,
        // then put it on the first; either way both cells end up right.
        out += "  \x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H" + cell.glyph;
        x_ = -1;
      } else {
        out += cell.glyph;
        x_ += cell.span == 2 ? 2 : 1;
        if (x_ >= columns) x_ = -1;  // without line wrap the cursor stays on the last column
      }
    }
  }
  if (next.cursorVisible) {
    MoveTo(out, next.cursorX, next.cursorY);
    out += "\x1b[?25h";
  }
  last_ = next;
  return out;
}

}  // namespace qzt::attach
