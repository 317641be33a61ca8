#pragma once
// Small drawing helpers shared by the window, the message box and the line input: colours as
// the screen stores them, the screen font, and raised and sunken 3-D edges.
#include <QColor>
#include <QFont>
#include <QRect>

#include "ui/CellPainting.h"
#include "ui/ColorSet.h"
#include "ui/ScreenGeometry.h"

class QPainter;

namespace qzt::shell {

// Colours are stored as 0x00BBGGRR.
inline QColor ToQColor(ColorValue v) {
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
inline ColorValue ToColorValue(const QColor& c) {
  return ColorValue(c.red()) | ColorValue(c.green()) << 8 | ColorValue(c.blue()) << 16;
}

inline QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The fixed-pitch screen font: half-width glyphs are half the pixel size wide.
inline constexpr const char* kScreenFontFamily = "IPAGothic";
QFont ScreenFont(int pixelSize, bool bold = false);

// A raised edge on the chosen sides of `rect`: an outer line (light above and left, dark
// below and right) and an inner line one pixel further in. `outer` adds a third line inside
// those two on its sides.
void DrawRaisedEdges(QPainter& painter, const QRect& rect, const EdgeSides& inner,
                     const EdgeSides& outer = {});
void DrawRaisedFrame(QPainter& painter, const QRect& rect);
void DrawSunkenFrame(QPainter& painter, const QRect& rect);

}  // namespace qzt::shell
