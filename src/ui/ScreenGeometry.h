#pragma once
// Pixel geometry of the character grid: every size follows from the font height FontSize.
// A cell is FontSize/2 wide and FontSize+4 high; text sits 2 pixels below the top of its row.

namespace qzt {

constexpr int kGridColumns = 128;
constexpr int kGridRows = 64;
constexpr int kMinVisibleColumns = 92;
constexpr int kMinVisibleRows = 30;
constexpr int kDefaultFontSize = 20;
constexpr int kMinFontSize = 12;
constexpr int kTextTopOffset = 2;

struct CellRect {
  int col = 0, row = 0, cols = 0, rows = 0;
  bool Empty() const { return cols <= 0 || rows <= 0; }
  bool operator==(const CellRect&) const = default;
};

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

inline int CellWidth(int fontSize) { return fontSize / 2; }
inline int RowHeight(int fontSize) { return fontSize + 4; }

PixelRect CellsToPixels(const CellRect& cells, int fontSize);

// Largest font the desktop allows: (desktop width div 106) * 2.
int MaxFontSize(int desktopWidth);
// FontSize as read from the settings: at most MaxFontSize, at least 12, even.
int ClampFontSize(int fontSize, int desktopWidth);
// The next size up or down by one step of 2, or the same size when the step is not allowed.
int LargerFontSize(int fontSize, int desktopWidth);
int SmallerFontSize(int fontSize);

// Visible grid for a client area: columns = width div FontSize * 2 (92 when narrower, at most
// 128); rows = height div (FontSize+4), 30..64; the key bar on the row rows - 2.
int VisibleColumnsFor(int clientWidth, int fontSize);
int VisibleRowsFor(int clientHeight, int fontSize);

// The client size a resize may end in: high enough for the rows and for the open windows
// (minClientHeight), at least 92 columns wide, and a whole number of full-width cells wide.
PixelSize AllowedClientSize(PixelSize wanted, int fontSize, int minClientHeight);

// The status bar under the grid: its height, font height and the widths of panels 0 and 1.
struct StatusBarMetrics {
  int height = 0, fontHeight = 0, messagePanelWidth = 0, secondPanelWidth = 0;
};
StatusBarMetrics StatusBarMetricsFor(int fontSize);

// Cell under a pixel of the client area.
inline int ColumnAt(int x, int fontSize) { return x * 2 / fontSize; }
inline int RowAt(int y, int fontSize) { return y / RowHeight(fontSize); }

}  // namespace qzt
