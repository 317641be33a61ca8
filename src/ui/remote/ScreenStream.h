#pragma once
// The character screen as the viewer seam sends it: a shadow copy of the visible cells, so
// that after each tick only the cells that changed go out, in runs of one row that share
// colours and attribute. Nothing is kept or compared while no viewer is attached: the owner
// calls Reset when the first one comes and Changes only while any is there.
#include <vector>

#include "ui/ChScreen.h"
#include "ui/remote/SeamMessages.h"

namespace qzt::seam {

// 0x00BBGGRR as the screen holds colours -> 0xRRGGBB as the seam sends them.
constexpr std::uint32_t SeamColor(ColorValue value) {
  return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}

Geometry GeometryOf(const ChScreen& screen);
Flash FlashOf(const ChScreen& screen);

class ScreenStream {
 public:
  // Forgets the shadow: the next Changes gives every visible cell.
  void Reset();
  // The visible cells that differ from the shadow (all of them after Reset or a change of
  // the visible area), as runs; the shadow takes them. No runs when nothing changed. A
  // two-byte character goes out whole when either of its bytes changed.
  Cells Changes(const ChScreen& screen);
  // Every visible cell as the shadow holds it: the first frame of a viewer that connects
  // after Changes has brought the shadow up to date.
  Cells Frame() const;

 private:
  void AppendRuns(int row, const std::vector<bool>& send, Cells& out) const;

  ChCell shadow_[kGridRows][kGridColumns];
  int columns_ = 0, rows_ = 0;  // the visible area the shadow holds; 0 after Reset
};

}  // namespace qzt::seam
