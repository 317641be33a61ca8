/*
 * Builds the 3-D look from filled strips one pixel thick. Each frame nests EdgeLine calls at
 * growing insets, and exchanging light and dark colours turns raised into sunken.
 */
#include "shell/PaintTools.h"

#include <QPainter>

namespace qzt::shell {
namespace {

// The classic desktop's 3-D colours.
const QColor kLight(0xE3, 0xE3, 0xE3);
const QColor kHighlight(0xFF, 0xFF, 0xFF);
const QColor kShadow(0xA0, 0xA0, 0xA0);
const QColor kDarkShadow(0x69, 0x69, 0x69);

// One line `inset` pixels inside `rect` on the chosen sides.
void EdgeLine(QPainter& p, const QRect& r, const EdgeSides& sides, int inset, const QColor& topLeft,
              const QColor& bottomRight) {
  const int l = r.left() + inset, t = r.top() + inset;
  const int w = r.width() - 2 * inset, h = r.height() - 2 * inset;
  // Nothing is left to draw in a tiny rectangle: 2 pixels wide at inset 1 gives width 0.
  if (w <= 0 || h <= 0) return;
  if (sides.top) p.fillRect(l, t, w, 1, topLeft);
  if (sides.left) p.fillRect(l, t, 1, h, topLeft);
  // Drawn after top and left, so the bottom right colour takes the shared corners.
  if (sides.bottom) p.fillRect(l, t + h - 1, w, 1, bottomRight);
  if (sides.right) p.fillRect(l + w - 1, t, 1, h, bottomRight);
}

}  // namespace

QFont ScreenFont(int pixelSize, bool bold) {
  QFont font(kScreenFontFamily);
  // Set in pixels, not points, so the glyph size does not follow the display's DPI.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  // Steers Qt to another typewriter face when the family is not installed.
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void DrawRaisedEdges(QPainter& painter, const QRect& rect, const EdgeSides& inner,
                     const EdgeSides& outer) {
  EdgeLine(painter, rect, inner, 0, kLight, kDarkShadow);
  EdgeLine(painter, rect, inner, 1, kHighlight, kShadow);
  EdgeLine(painter, rect, outer, 2, kLight, kDarkShadow);
}

void DrawRaisedFrame(QPainter& painter, const QRect& rect) {
  const EdgeSides all{true, true, true, true};
  DrawRaisedEdges(painter, rect, all);
}

void DrawSunkenFrame(QPainter& painter, const QRect& rect) {
  const EdgeSides all{true, true, true, true};
  EdgeLine(painter, rect, all, 0, kShadow, kHighlight);
  EdgeLine(painter, rect, all, 1, kDarkShadow, kLight);
}

}  // namespace qzt::shell
