/*
 * Paints the form in layers: exposed cell rows, filler beyond the grid, then a background clipped
 * to leave the shown windows visible, with the picture and text on top. The later layers cover the
 * cells of windows that are not shown, so the order must stay. Row and column positions follow
 * from the screen's font size. The geometry helpers keep no state, so a caller can compute the
 * same rectangles for a partial repaint.
 */
#include "shell/FormPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/CellPainter.h"
#include "shell/PaintTools.h"

namespace qzt::shell {
namespace {

constexpr int kClosingFontPixels = 24;

// Never negative: a grid of three rows or fewer has no background at all.
int RowsAboveBars(const ChScreen& screen) { return std::max(0, screen.VisibleRows() - 3); }

// The version line with its own background box, clipped to `clip` when it is not empty.
void DrawLineBox(QPainter& p, const QFont& font, const QString& text, int x, int y,
                 const QColor& fg, const QColor& bg, const QRect& clip = {}) {
  const QFontMetrics fm(font);
  p.save();
  // Intersecting keeps the clip PaintForm has set, so the box cannot spill over a shown window.
  if (!clip.isNull()) p.setClipRect(clip, Qt::IntersectClip);
  p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), bg);
  p.setFont(font);
  p.setPen(fg);
  p.drawText(x, y + fm.ascent(), text);
  p.restore();
}

}  // namespace

QRect TitlePictureRect(QSize form, QSize picture) {
  const int W = form.width(), H = form.height();
  const int bw = picture.width(), bh = picture.height();
  if (bw <= 0 || bh <= 0 || W <= 0 || H <= 0) return {};
  const double r = double(bw) / double(bh);
  int w = bw, h = bh;
  // A 300x200 picture on a 1000x800 form is too far from 660 wide. Its ratio 1.5 exceeds the
  // form's 1.25, so the width leads: 660x440, placed at x 170, y 120.
  if (std::abs(0.66 * W - bw) < bw / 5) {
    // close enough to two thirds of the form: its own size
  } else if (r > double(W) / double(H)) {
    w = int(std::floor(0.66 * W));
    h = int(w / r);
  } else {
    h = int(std::floor(0.66 * H));
    w = int(r * h);
  }
  // Only a third of the spare height goes above the picture, so it sits higher than the middle.
  return QRect((W - w) / 2, (H - h) / 3, w, h);
}

QRegion BackgroundRegion(const ChScreen& screen, const std::vector<CellRect>& shownWindows, QSize form) {
  QRegion region(0, 0, form.width(), RowsAboveBars(screen) * RowHeight(screen.FontSize()));
  for (const CellRect& w : shownWindows) region -= ToQRect(CellsToPixels(w, screen.FontSize()));
  return region;
}

StartupLineSpan StartupLineAt(int formWidth, int textWidth, int count) {
  // At count 42 eight sixteenths show: a 160 pixel text gives a span of 80, at x 360 on a form 800
  // wide. Counts of 50 and more give width 0.
  const int shown = std::clamp(50 - count, 0, 16);
  const int d = shown * textWidth / 16;
  return {(formWidth - d) / 2, d};
}

QRect VersionLineRect(const CellPainter& cells, const QString& line, QSize form) {
  const QFontMetrics fm(cells.Font());
  const int tw = fm.horizontalAdvance(line);
  // The division comes first, so a height of 605 gives 300, not 302.
  return QRect((form.width() - tw) / 2, form.height() / 8 * 4, tw, fm.height());
}

void PaintForm(QPainter& painter, CellPainter& cells, const ChScreen& screen,
               const std::vector<CellRect>& shownWindows, const FormLook& look, QSize form,
               const QRect& exposed) {
  const int f = screen.FontSize();
  const int rh = RowHeight(f), cw = CellWidth(f);
  const QColor screenBg = ToQColor(screen.ColorOf(color::ScreenBg));

  // The cells of the exposed rows.
  const int first = std::max(0, exposed.top() / rh);
  // bottom() is the last pixel inside the rectangle, so its row is included. An area wholly below
  // the grid gives first > last, and no row is painted.
  const int last = std::min(screen.VisibleRows() - 1, exposed.bottom() / rh);
  if (first <= last) cells.PaintRows(painter, screen, first, last);

  // Whatever lies beyond the grid.
  const int gridWidth = screen.VisibleColumns() * cw, gridHeight = screen.VisibleRows() * rh;
  if (form.width() > gridWidth) painter.fillRect(gridWidth, 0, form.width() - gridWidth, form.height(), screenBg);
  if (form.height() > gridHeight) painter.fillRect(0, gridHeight, form.width(), form.height() - gridHeight, screenBg);
  // The background stops above the bottom three rows, so a partial character column there is
  // filled separately: width 810 at font size 20 leaves 10 pixels.
  if (const int rest = form.width() % f; rest != 0) {
    const int top = std::max(0, form.height() / rh - 3) * rh;
    painter.fillRect(form.width() - rest, top, rest, form.height() - top, screenBg);
  }

  // Everything not shown hides behind the background; the title and the version line are
  // drawn on it and nowhere else.
  const QRegion background = BackgroundRegion(screen, shownWindows, form);
  painter.save();
  painter.setClipRegion(background, Qt::IntersectClip);
  const QRect area = background.boundingRect();
  // The tile offset equals the area's own corner, which ties the pattern to the form's origin. It
  // does not shift when windows change the bounding rectangle.
  if (look.wallpaper && !look.wallpaper->isNull())
    painter.drawTiledPixmap(area, *look.wallpaper, area.topLeft());
  else
    painter.fillRect(area, screenBg);

  const QColor hiFg = ToQColor(screen.ColorOf(color::WinHiFg));
  if (look.closing) {
    QFont font = ScreenFont(kClosingFontPixels);
    const QString notice = QString::fromUtf8(kClosingNotice);
    const int tw = QFontMetrics(font).horizontalAdvance(notice);
    DrawLineBox(painter, font, notice, (form.width() - tw) / 2, 2 * form.height() / 5, hiFg, screenBg);
  } else {
    if (look.title && !look.title->isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(TitlePictureRect(form, look.title->size()), *look.title);
    }
    const QRect line = VersionLineRect(cells, look.versionLine, form);
    // While the start-up display runs, a count of 0 draws no line, 1 to 16 draws it in its final
    // colours, and higher counts draw the growing part in the title colours. At count 50 the clip
    // has no width but keeps its height, so it is not null and hides the whole line.
    if (look.autoCount == 0 || (look.startupLineCount > 0 && look.startupLineCount <= 16)) {
      DrawLineBox(painter, cells.Font(), look.versionLine, line.x(), line.y(), hiFg, screenBg);
    } else if (look.startupLineCount > 16) {
      const StartupLineSpan span = StartupLineAt(form.width(), line.width(), look.startupLineCount);
      DrawLineBox(painter, cells.Font(), look.versionLine, span.x, line.y(),
                  ToQColor(screen.ColorOf(color::TitleFg)), ToQColor(screen.ColorOf(color::TitleNeg)),
                  QRect(span.x, line.y(), span.width, line.height()));
    }
  }
  painter.restore();
}

}  // namespace qzt::shell
