/*
 * Compares the visible screen with a shadow copy and packs the differing cells into runs of one
 * style. Changes marks the cells of a row, stores them in the shadow, widens the marks to whole
 * characters and lets AppendRuns build runs from the shadow; Frame sends the shadow without
 * reading the screen. Changes must therefore have run since the last Reset for Frame to give
 * anything.
 */
#include "ui/remote/ScreenStream.h"

#include <algorithm>

namespace qzt::seam {

namespace {

// An unchanged stretch this short inside a run costs fewer bytes than the header of a new run.
constexpr int kMaxGapInRun = 11;

bool SameStyle(const ChCell& a, const ChCell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.attr == b.attr;
}

// Lead bytes of Shift_JIS; the gap 0xA0 to 0xDF contains the single-byte half-width katakana,
// which must not be paired.
bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Marks the partner of every two-byte character one of whose bytes is marked. Pairs are
// found by reading the row from its start, as the screen wrote it.
void WidenToCharacters(const ChCell* row, int columns, std::vector<bool>& send) {
  for (int c = 0; c < columns; ++c) {
    if (!IsSjisLead(row[c].ch) || c + 1 >= columns) continue;
    if (send[c] || send[c + 1]) send[c] = send[c + 1] = true;
    ++c;  // skip the trail byte
  }
}

}  // namespace

Geometry GeometryOf(const ChScreen& screen) {
  Geometry g;
  g.visibleColumns = static_cast<std::uint8_t>(screen.VisibleColumns());
  g.visibleRows = static_cast<std::uint8_t>(screen.VisibleRows());
  g.keyBarRow = static_cast<std::int8_t>(screen.KeyBarRow());
  // The field is one byte: without the cap a size of 256 would wrap to 0.
  g.fontSize = static_cast<std::uint8_t>(std::min(screen.FontSize(), 255));
  return g;
}

Flash FlashOf(const ChScreen& screen) {
  Flash f;
  if (const auto rect = screen.FlashedKey(); rect && !rect->Empty())
    f.rect = FlashRect{static_cast<std::uint8_t>(rect->col), static_cast<std::uint8_t>(rect->row),
                       static_cast<std::uint8_t>(rect->cols),
                       static_cast<std::uint8_t>(rect->rows)};
  return f;
}

// The cells may stay as they are: a size of 0 by 0 differs from any real visible area, so the next
// Changes treats every cell as new.
void ScreenStream::Reset() { columns_ = rows_ = 0; }

Cells ScreenStream::Changes(const ChScreen& screen) {
  const int columns = screen.VisibleColumns(), rows = screen.VisibleRows();
  const bool everything = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  Cells out;
  std::vector<bool> send(static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    bool any = false;
    for (int c = 0; c < columns; ++c) {
      const ChCell& cell = screen.Cell(c, r);
      send[c] = everything || !(cell == shadow_[r][c]);
      // The shadow must be current before WidenToCharacters and AppendRuns, since both read the
      // new contents from it.
      if (send[c]) shadow_[r][c] = cell;
      any = any || send[c];
    }
    if (!any) continue;
    WidenToCharacters(shadow_[r], columns, send);
    AppendRuns(r, send, out);
  }
  return out;
}

Cells ScreenStream::Frame() const {
  Cells out;
  const std::vector<bool> send(static_cast<std::size_t>(columns_), true);
  for (int r = 0; r < rows_; ++r) AppendRuns(r, send, out);
  return out;
}

void ScreenStream::AppendRuns(int row, const std::vector<bool>& send, Cells& out) const {
  const ChCell* cells = shadow_[row];
  const int columns = static_cast<int>(send.size());
  for (int c = 0; c < columns;) {
    if (!send[c]) {
      ++c;
      continue;
    }
    const int start = c;
    int last = c;
    for (int k = c + 1; k < columns && k - start < static_cast<int>(kMaxRunCells) &&
                        SameStyle(cells[k], cells[start]);
         ++k) {
      // Unmarked cells join the run only if a marked one follows soon enough. With last at 5,
      // cells 6 to 16 unmarked and 17 marked make one run; if 17 is unmarked too, 17 - 5 = 12 ends
      // it.
      if (send[k])
        last = k;
      else if (k - last > kMaxGapInRun)
        break;
    }
    CellRun run;
    run.row = static_cast<std::uint8_t>(row);
    run.column = static_cast<std::uint8_t>(start);
    run.fg = SeamColor(cells[start].fg);
    run.bg = SeamColor(cells[start].bg);
    run.attr = static_cast<std::uint16_t>(cells[start].attr);
    for (int k = start; k <= last; ++k) run.bytes.push_back(static_cast<char>(cells[k].ch));
    out.runs.push_back(std::move(run));
    // Continues after the last marked cell, not where the scan stopped, because the unmarked tail
    // was left out of the run.
    c = last + 1;
  }
}

}  // namespace qzt::seam
