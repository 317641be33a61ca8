#pragma once
// Turns frames into the bytes that bring a terminal from the last frame to the next one:
// only the cells that changed, with as few cursor moves and colour changes as it takes.
// The sequences are those every terminal of today understands (ECMA-48 cursor moves, SGR
// colours: 24-bit where the terminal says it has them, else the 256-colour palette).
#include <cstdint>
#include <optional>
#include <string>

#include "attach/TerminalFrame.h"

namespace qzt::attach {

enum class ColorMode { TrueColor, Palette256 };

// The palette index (16..255: the 6x6x6 cube and the grey ramp) nearest to 0xRRGGBB.
int NearestPaletteColor(std::uint32_t rgb);

// TrueColor when COLORTERM says "truecolor" or "24bit" or the terminfo entry has RGB (or
// tmux's Tc); else the palette.
ColorMode ChooseColorMode(const char* colorTerm, bool terminfoRgb);

class TerminalPainter {
 public:
  explicit TerminalPainter(ColorMode mode) : mode_(mode) {}

  // The bytes for `next`. The first frame, a frame of another size and the first after
  // Invalidate clear the terminal and draw every cell.
  std::string Paint(const TerminalFrame& next);
  void Invalidate() { last_.reset(); }

  // What the terminal needs on entering and on leaving: the alternate screen, the mouse
  // reports, the cursor.
  static std::string Enter();
  static std::string Leave();

 private:
  void MoveTo(std::string& out, int x, int y);
  void Pen(std::string& out, std::uint32_t fg, std::uint32_t bg);
  void Colour(std::string& out, bool foreground, std::uint32_t rgb) const;

  ColorMode mode_;
  std::optional<TerminalFrame> last_;
  int x_ = -1, y_ = -1;  // the terminal's cursor, -1 when not known
  std::optional<std::uint32_t> fg_, bg_;
};

}  // namespace qzt::attach
