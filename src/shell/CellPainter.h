#pragma once
// Paints the character screen's cells with a QPainter: backgrounds, single- and double-byte
// characters (a double-byte pair as one glyph over two cells), level glyphs, pictograms,
// raised bars and edges, and the outline of a pressed function key. Glyphs are placed on
// their cells exactly, whatever the font's own advances.
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <array>

#include "ui/ChScreen.h"

class QPainter;

namespace qzt::shell {

class CellPainter {
 public:
  explicit CellPainter(int fontSize);

  int FontSize() const { return fontSize_; }
  void SetFontSize(int fontSize);
  const QFont& Font() const { return font_; }

  // Rows first..last (inclusive; -1: from row 0 / to the last visible row) of the visible
  // columns, then the outline of a flashed key.
  void PaintRows(QPainter& painter, const ChScreen& screen, int firstRow = -1, int lastRow = -1);

 private:
  quint32 SingleGlyph(unsigned char byte) const { return single_[byte]; }
  quint32 DoubleGlyph(unsigned char lead, unsigned char trail);
  void PaintRow(QPainter& painter, const ChScreen& screen, int row);

  int fontSize_ = 0;
  QFont font_;
  QRawFont raw_;
  qreal baseline_ = 0;  // from the top of the row: 2 pixels down, then the ascent
  std::array<quint32, 256> single_{};
  QHash<quint16, quint32> doubles_;
};

}  // namespace qzt::shell
