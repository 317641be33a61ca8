#pragma once
// How large the main form must be: the least grid, the screens that are open on it, and no
// larger than the desktop.
#include "ui/ScreenGeometry.h"

namespace qzt {
class ChWindowManager;
}

namespace qzt::shell {

// Columns the open windows reach: one past the right edge of the widest window from the
// active one down to the main window (0 when only the main window is open).
int ColumnsOfOpenWindows(const ChWindowManager& windows);

// The least client size: at least the least grid (92 columns, 30 rows), as wide as `columns`
// and as high as `minClientHeight`, each cut to what a client area of `desktop` can hold
// (widths in whole full-width characters).
PixelSize LeastClientSize(int fontSize, int minClientHeight, int columns, PixelSize desktop);

}  // namespace qzt::shell
