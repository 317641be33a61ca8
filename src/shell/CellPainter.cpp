#include "shell/CellPainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPolygon>
#include <vector>

#include "shell/PaintTools.h"
#include "ui/CellPainting.h"
#include "util/ShiftJis.h"

namespace qzt::shell {
namespace {

quint32 GlyphOfText(const QRawFont& raw, const std::string& sjis) {
  const QString text = QString::fromStdString(SjisToUtf8(sjis));
  if (text.isEmpty() || text == QChar(0xFFFD)) return 0;
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  return glyphs.isEmpty() ? 0 : glyphs.front();
}

// The glyphs of one colour in a row, drawn together.
struct GlyphBatch {
  ColorValue fg = 0;
  QList<quint32> glyphs;
  QList<QPointF> positions;
};

GlyphBatch& BatchOf(std::vector<GlyphBatch>& batches, ColorValue fg) {
  for (GlyphBatch& b : batches)
    if (b.fg == fg) return b;
  batches.push_back({fg, {}, {}});
  return batches.back();
}

}  // namespace

CellPainter::CellPainter(int fontSize) { SetFontSize(fontSize); }

void CellPainter::SetFontSize(int fontSize) {
  fontSize_ = fontSize;
  font_ = ScreenFont(fontSize);
  raw_ = QRawFont::fromFont(font_);
  baseline_ = kTextTopOffset + raw_.ascent();
  single_.fill(0);
  doubles_.clear();
  for (int b = 0x21; b <= 0xDF; ++b) {
    if (b >= 0x7F && b <= 0xA0) continue;  // no single-byte characters there
    single_[b] = GlyphOfText(raw_, std::string(1, char(b)));
  }
}

quint32 CellPainter::DoubleGlyph(unsigned char lead, unsigned char trail) {
  const quint16 code = quint16(lead << 8 | trail);
  auto it = doubles_.constFind(code);
  if (it != doubles_.constEnd()) return *it;
  const quint32 glyph = GlyphOfText(raw_, std::string{char(lead), char(trail)});
  doubles_.insert(code, glyph);
  return glyph;
}

void CellPainter::PaintRows(QPainter& painter, const ChScreen& screen, int firstRow, int lastRow) {
  if (firstRow < 0) firstRow = 0;
  if (lastRow < 0 || lastRow >= screen.VisibleRows()) lastRow = screen.VisibleRows() - 1;
  for (int row = firstRow; row <= lastRow; ++row) PaintRow(painter, screen, row);
  if (const auto flash = screen.FlashedKey()) {
    const QRect r = ToQRect(CellsToPixels(*flash, fontSize_));
    const QColor frame = ToQColor(screen.ColorOf(color::WinNgFg));
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    painter.fillRect(r.left(), r.top(), r.width(), 2, frame);
    painter.fillRect(r.left(), r.bottom() - 1, r.width(), 2, frame);
    painter.fillRect(r.left(), r.top(), 2, r.height(), frame);
    painter.fillRect(r.right() - 1, r.top(), 2, r.height(), frame);
    painter.restore();
  }
}

void CellPainter::PaintRow(QPainter& painter, const ChScreen& screen, int row) {
  const std::vector<PaintItem> items = PaintItemsOfRow(screen, row, screen.VisibleColumns());
  const int cw = CellWidth(fontSize_), rh = RowHeight(fontSize_);
  const int y = row * rh;

  // Backgrounds, a run of equal colour at a time.
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    int cells = 0;
    while (j < items.size() && items[j].bg == items[i].bg) cells += items[j++].span;
    painter.fillRect(items[i].column * cw, y, cells * cw, rh, ToQColor(items[i].bg));
    i = j;
  }

  std::vector<GlyphBatch> batches;
  for (const PaintItem& item : items) {
    const int x = item.column * cw;
    const QRect cell(x, y, item.span * cw, rh);
    switch (item.kind) {
      case PaintKind::RaisedBar: {
        const QRect bar = ToQRect(RaisedBarRect({cell.left(), y, x + cell.width(), y + rh}, fontSize_));
        painter.fillRect(bar, ToQColor(item.fg));
        DrawRaisedEdges(painter, bar, EdgeSides{false, true, false, true});
        break;
      }
      case PaintKind::LevelGlyph:
        painter.fillRect(ToQRect(LevelGlyphBar(x, y, item.bytes[1], fontSize_)), ToQColor(item.fg));
        break;
      case PaintKind::Pictogram: {
        const Pictogram p = PictogramOf(item.bytes[0], x, y, fontSize_);
        const QColor fg = ToQColor(item.fg);
        if (p.fillCell) painter.fillRect(cell, fg);
        if (!p.polygon.empty()) {
          QPolygon poly;
          for (const PixelPoint& pt : p.polygon) poly << QPoint(pt.x, pt.y);
          painter.setPen(fg);
          painter.setBrush(fg);
          painter.drawPolygon(poly);
          painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(fg);
        for (const auto& [a, b] : p.lines) painter.drawLine(a.x, a.y, b.x, b.y);
        break;
      }
      case PaintKind::DoubleChar:
        if (const quint32 g = DoubleGlyph(item.bytes[0], item.bytes[1]); g != 0) {
          GlyphBatch& batch = BatchOf(batches, item.fg);
          batch.glyphs.append(g);
          batch.positions.append(QPointF(x, y + baseline_));
        }
        break;
      case PaintKind::Char:
        if (const quint32 g = SingleGlyph(item.bytes[0]); g != 0) {
          GlyphBatch& batch = BatchOf(batches, item.fg);
          batch.glyphs.append(g);
          batch.positions.append(QPointF(x, y + baseline_));
        }
        break;
    }
  }
  for (const GlyphBatch& batch : batches) {
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(batch.glyphs);
    run.setPositions(batch.positions);
    painter.setPen(ToQColor(batch.fg));
    painter.drawGlyphRun(QPointF(0, 0), run);
  }

  // Edges come last, over the content of their cells.
  for (const PaintItem& item : items) {
    if (!(item.attr & 0xFF0)) continue;
    const QRect cell(item.column * cw, y, item.span * cw, rh);
    DrawRaisedEdges(painter, cell, InnerEdges(item.attr), OuterEdges(item.attr));
  }
}

}  // namespace qzt::shell
