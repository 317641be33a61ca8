/*
 * Draws the whole terminal picture from the remote screen, the dialog input and the view. Compose
 * first moves the view to what the user must see, then derives the layout, and only then draws
 * grid rows, flash, cursor, dialog and the two bottom lines, later parts covering earlier ones.
 * ViewLayout maps between terminal rows and grid rows in both directions, which matters when the
 * key bar is pinned to the last row. All positions inside boxes and fields are counted in terminal
 * cells, not bytes or characters.
 */
#include "attach/ScreenComposer.h"

#include <algorithm>
#include <vector>

#include "ui/ChScreen.h"
#include "ui/LineInput.h"
#include "util/ShiftJis.h"

namespace qzt::attach {
namespace {

constexpr std::uint32_t kBoxFg = 0xFFFFFF, kBoxBg = 0x000080;
constexpr std::uint32_t kFieldFg = 0x000000, kFieldBg = 0xFFFFFF;
constexpr std::uint32_t kDisabledFg = 0x8080A0;
constexpr std::uint32_t kStatusFg = 0x000000, kStatusBg = 0xC0C0C0;
constexpr std::uint32_t kLineFg = 0xFFFFFF, kLineBg = 0x202060, kNoticeFg = 0xFFFF00;

// The level glyph's sixteen heights on eight block elements.
constexpr const char* kLevelBlocks[8] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

// Sums terminal cells, since a character may take two of them; box sizes, inverted parts and the
// panels' position rest on this count.
int TextWidth(const std::string& utf8) {
  int width = 0;
  for (const std::string& c : Utf8Characters(utf8)) width += GlyphWidth(c);
  return width;
}

// Gives one glyph for each byte that is not part of a pair. Bytes without a picture become a
// space, so raw control codes do not reach the frame.
std::string SingleByteGlyph(unsigned char ch) {
  if (ch >= 0x20 && ch < 0x7f) return std::string(1, static_cast<char>(ch));
  if (ch >= 0xA1 && ch <= 0xDF) return SjisToUtf8(std::string(1, static_cast<char>(ch)));  // half-width kana
  switch (ch) {  // the screen's pictograms
    case 1: return "│";
    case 2: return "█";
    case 3: return "⧗";
    case 4: return "┬";
    case 5: return "┴";
    default: return " ";
  }
}

// Gives at least one line, even for empty text. A newline at the end adds an empty last line:
// "a\n" gives "a" and "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return lines;
    start = nl + 1;
  }
}

// One line of a box: text, and which part of it is shown inverted (a selected button).
struct BoxLine {
  std::string text;
  int invertFrom = -1, invertWidth = 0;  // in cells from the line's start
  std::uint32_t fg = kBoxFg;
};

// The outer corner and width, frame included. Text starts at x + 2, and line i of the box is in
// row y + 1 + i.
struct BoxPlace {
  int x = 0, y = 0, width = 0;
};

// A framed box centred over the grid area.
BoxPlace DrawBox(TerminalFrame& frame, int areaRows, const std::string& title, const std::vector<BoxLine>& lines,
                 int minInner = 24) {
  // The two extra cells are the spaces put around the title. With a title of 10 cells, a longest
  // line of 30 and 80 columns, inner is 30, width 34 and x 23.
  int inner = std::max(minInner, TextWidth(title) + 2);
  for (const BoxLine& l : lines) inner = std::max(inner, TextWidth(l.text));
  // The terminal's width wins over minInner. Compose stops below 20 columns, so at least 16 cells
  // remain here.
  inner = std::min(inner, frame.Columns() - 4);
  const int width = inner + 4, height = static_cast<int>(lines.size()) + 2;
  const int x = std::max(0, (frame.Columns() - width) / 2);
  const int y = std::max(0, (areaRows - height) / 2);
  frame.Put(x, y, {"+", kBoxFg, kBoxBg});
  for (int i = 1; i < width - 1; ++i) frame.Put(x + i, y, {"-", kBoxFg, kBoxBg});
  frame.Put(x + width - 1, y, {"+", kBoxFg, kBoxBg});
  if (!title.empty()) frame.PutText(x + 2, y, " " + title + " ", kBoxFg, kBoxBg, x + width - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = y + 1 + static_cast<int>(i);
    frame.Put(x, row, {"|", kBoxFg, kBoxBg});
    // The fill blanks the grid underneath before the text goes on, so short lines leave no old
    // cells inside the box.
    frame.Fill(x + 1, row, width - 2, kBoxFg, kBoxBg);
    frame.PutText(x + 2, row, lines[i].text, lines[i].fg, kBoxBg, x + width - 2);
    // invertFrom counts from the start of the text, which sits two cells inside the frame.
    if (lines[i].invertFrom >= 0) frame.Invert(x + 2 + lines[i].invertFrom, row, lines[i].invertWidth, 1);
    frame.Put(x + width - 1, row, {"|", kBoxFg, kBoxBg});
  }
  const int bottom = y + height - 1;
  frame.Put(x, bottom, {"+", kBoxFg, kBoxBg});
  for (int i = 1; i < width - 1; ++i) frame.Put(x + i, bottom, {"-", kBoxFg, kBoxBg});
  frame.Put(x + width - 1, bottom, {"+", kBoxFg, kBoxBg});
  return {x, y, width};
}

// Buttons side by side, the selected one inverted.
BoxLine Buttons(const std::vector<std::string>& labels, int selected) {
  BoxLine line;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) line.text += "  ";
    const std::string button = "[ " + labels[i] + " ]";
    if (static_cast<int>(i) == selected) {
      // Measured before the button is appended, so it is where the button begins. After "[ OK ]"
      // and the two spaces, a second button starts at cell 8.
      line.invertFrom = TextWidth(line.text);
      line.invertWidth = TextWidth(button);
    }
    line.text += button;
  }
  return line;
}

// The edit text in a field of `width` cells at (x, y), the caret as the terminal's cursor.
void DrawField(TerminalFrame& frame, int x, int y, int width, const DialogInput& input) {
  frame.Fill(x, y, width, kFieldFg, kFieldBg);
  int caretX = x;
  int used = 0;
  const auto& chars = input.Characters();
  // Long texts scroll so that the caret stays in the field.
  int first = 0;
  int caretWidth = 0;
  // Characters are dropped from the left until the caret's offset is below width. In a field of 5
  // cells with five one-cell characters and the caret at the end, the offset 5 is too large;
  // dropping one gives 4, the last cell.
  for (int i = 0; i < input.Caret(); ++i) caretWidth += GlyphWidth(chars[i]);
  while (caretWidth >= width && first < input.Caret()) caretWidth -= GlyphWidth(chars[first++]);
  for (int i = first; i < static_cast<int>(chars.size()); ++i) {
    if (i == input.Caret()) caretX = x + used;
    const int w = frame.PutText(x + used, y, chars[i], kFieldFg, kFieldBg, x + width);
    // No cells drawn means the character did not fit before the field's right edge, so the rest is
    // left out.
    if (w == 0) break;
    used += w;
  }
  // A caret behind the last character has no index in the loop above and is placed after the drawn
  // text.
  if (input.Caret() >= static_cast<int>(chars.size())) caretX = x + used;
  frame.cursorX = std::min(caretX, x + width - 1);
  frame.cursorY = y;
  frame.cursorVisible = true;
}

void DrawDialog(TerminalFrame& frame, int areaRows, const RemoteDialog& d, const DialogInput& input, const View& view,
                const ViewLayout& layout) {
  switch (d.kind) {
    case dialogkind::MessageBox: {
      std::vector<BoxLine> lines{{d.line1}, {d.line2}, {""}};
      // The button order must match the index: 0 is YES and 1 is NO, the latter selected while
      // YesSelected() is false.
      lines.push_back(d.messageBoxKind == kMessageBoxYesNo
                          ? Buttons({"はい(Y)", "いいえ(N)"}, input.YesSelected() ? 0 : 1)
                          : Buttons({"OK"}, 0));
      DrawBox(frame, areaRows, d.caption, lines);
      break;
    }
    case dialogkind::Message: {
      static constexpr const char* kSeverity[] = {"情報", "警告", "エラー"};
      std::vector<BoxLine> lines;
      for (const std::string& l : Lines(d.text)) lines.push_back({l});
      lines.push_back({""});
      lines.push_back(Buttons({"OK"}, 0));
      // The server's number is clamped before it serves as an index into the three names; a
      // caption sent with the message takes precedence.
      DrawBox(frame, areaRows, d.caption.empty() ? kSeverity[std::clamp(d.severity, 0, 2)] : d.caption, lines);
      break;
    }
    case dialogkind::TextQuery: {
      constexpr int kFieldWidth = 48;
      // The first empty line is kept free for the field: the frame is in row y, the prompt in y +
      // 1 and the field in y + 2.
      std::vector<BoxLine> lines{{d.prompt}, {""}, {""}, {"Enter:決定  Esc:取消"}};
      const BoxPlace place = DrawBox(frame, areaRows, d.caption, lines, kFieldWidth);
      DrawField(frame, place.x + 2, place.y + 2, std::min(kFieldWidth, place.width - 4), input);
      break;
    }
    case dialogkind::Menu: {
      std::vector<BoxLine> lines;
      for (std::size_t i = 0; i < d.items.size(); ++i) {
        const auto& item = d.items[i];
        // Two spaces per level, so depth 3 indents by 6; the clamp keeps a bad depth from giving a
        // negative or huge string size.
        BoxLine line{std::string(static_cast<std::size_t>(std::clamp(item.depth, 0, 8)) * 2, ' ') + item.caption};
        if (!item.enabled) line.fg = kDisabledFg;
        if (static_cast<int>(i) == input.MenuIndex()) {
          line.invertFrom = 0;
          line.invertWidth = TextWidth(line.text);
        }
        lines.push_back(line);
      }
      DrawBox(frame, areaRows, "", lines, 16);
      break;
    }
    case dialogkind::LineInput: {
      // In place, as the window shows it: the prompt at the cell, the field after it.
      const int x = d.column - view.left, y = layout.TerminalRow(view, d.row);
      // TerminalRow gives -1 for a grid row that the view does not show, and then neither prompt
      // nor field is drawn.
      if (y < 0) break;
      const int promptWidth = frame.PutText(x, y, d.prompt, kBoxFg, kBoxBg);
      // At least one cell, so that the caret has a place even with a length of 0.
      DrawField(frame, x + promptWidth, y, std::max(1, d.maxLength), input);
      break;
    }
    default:
      break;
  }
}

// Moves the view so that cells x .. x + width - 1 of row y are in it.
void Follow(View& view, int x, int y, int width, int viewColumns, int viewRows) {
  // The right edge is handled first and the left one after it, so the start wins when width
  // exceeds the view. With left 0, 40 view columns, x 50 and width 1, left becomes 11. The caller
  // clamps the result to the grid.
  if (x + width > view.left + viewColumns) view.left = x + width - viewColumns;
  if (x < view.left) view.left = x;
  if (y >= view.top + viewRows) view.top = y - viewRows + 1;
  if (y < view.top) view.top = y;
}

}  // namespace

// Draws grid cells first to end - 1 into terminal row y. The walk starts at column 0 even when
// first is larger, because whether a byte is a lead or a second byte is known only by pairing from
// the row's start.
void ComposeGridRow(const RemoteScreen& screen, int gridRow, int first, int end, TerminalFrame& frame, int y) {
  end = std::min(end, kGridColumns);
  for (int gx = 0; gx < end;) {
    const RemoteCell& cell = screen.Cell(gx, gridRow);
    const std::uint32_t fg = cell.fg, bg = cell.bg;
    // The last column has no neighbour; 0 is outside the level range, and the pair branch checks
    // the column itself.
    const unsigned char next = gx + 1 < kGridColumns ? screen.Cell(gx + 1, gridRow).ch : 0;
    const int x = gx - first;
    // Tested before the byte is looked at, so a cell with this attribute is one full block
    // whatever its character and does not pair with the next.
    if (cell.attr & cellattr::RaisedBar) {
      if (gx >= first) frame.Put(x, y, {"█", fg, bg});
      ++gx;
    } else if (cell.ch == kLevelGlyphLead && next >= 0x40 && next <= 0x4F) {
      // Two heights share one block: 0x40 and 0x41 give index 0, 0x46 gives 3 and 0x4F gives 7,
      // the full block. The glyph uses one cell, so the second cell of the pair is blanked below.
      if (gx >= first) frame.Put(x, y, {kLevelBlocks[(next - 0x40) / 2], fg, bg});
      if (gx + 1 >= first && gx + 1 < end) frame.Put(x + 1, y, {" ", fg, bg});
      gx += 2;
    } else if (IsSjisLeadByte(cell.ch) && gx + 1 < kGridColumns) {
      std::string glyph = SjisToUtf8(std::string{static_cast<char>(cell.ch), static_cast<char>(next)});
      // A pair that converts to the replacement character, or to more than one character, becomes
      // "?", so that one pair stays one glyph.
      if (glyph == "\xEF\xBF\xBD" || Utf8Characters(glyph).size() != 1) glyph = "?";
      if (gx >= first && gx + 1 < end) {
        frame.PutPair(x, y, glyph, fg, bg);
      } else {  // cut by the edge of the view: the half in it stays blank
        if (gx >= first) frame.Put(x, y, {" ", fg, bg});
        if (gx + 1 >= first && gx + 1 < end) frame.Put(x + 1, y, {" ", fg, bg});
      }
      // Both bytes are used up even when the pair was cut at an edge, or the second one would be
      // drawn as a character of its own.
      gx += 2;
    } else {
      if (gx >= first) frame.Put(x, y, {SingleByteGlyph(cell.ch), fg, bg});
      ++gx;
    }
  }
}

std::string KeyboardText(const KeyboardHolder& holder) {
  std::string text = "鍵盤: " + (holder.name.empty() ? std::string("なし") : holder.name);
  if (holder.mine) text += " (この端末)";
  return text;
}

// With 10 rows, top 0 and the key bar pinned from grid row 23, terminal row 9 gives 23 and row 5
// gives 5.
int ViewLayout::GridRow(const View& view, int y) const {
  return keyBarPinned && y == rows - 1 ? keyBarRow : view.top + y;
}

// The reverse of GridRow, with -1 for rows not shown. In the same example grid row 23 gives 9,
// while grid row 9 gives -1 because the pinned bar covers its place.
int ViewLayout::TerminalRow(const View& view, int gridRow) const {
  if (keyBarPinned && gridRow == keyBarRow) return rows - 1;
  const int y = gridRow - view.top;
  if (y < 0 || y >= rows || (keyBarPinned && y == rows - 1)) return -1;
  return y;
}

ViewLayout LayoutFor(const RemoteScreen& screen, const View& view, int columns, int rows) {
  ViewLayout layout;
  const int gridRows = std::clamp(screen.visibleRows, 1, kGridRows);
  layout.columns = std::min(std::clamp(screen.visibleColumns, 1, kGridColumns), columns);
  // A terminal with fewer rows than the lines below the grid gives 0 here, not a negative count.
  layout.rows = std::max(0, std::min(gridRows, rows - kLinesBelowGrid));
  layout.keyBarRow = screen.keyBarRow;
  // The bar is pinned only when it exists in the visible grid, the view is shorter than the grid
  // with at least two rows, and the bar lies outside the view. With 25 grid rows, 20 view rows and
  // the bar in row 24, it is pinned at top 0 but not at top 5, where the view reaches row 24.
  layout.keyBarPinned = screen.keyBarRow >= 0 && screen.keyBarRow < gridRows && layout.rows >= 2 &&
                        layout.rows < gridRows &&
                        (screen.keyBarRow < view.top || screen.keyBarRow >= view.top + layout.rows);
  return layout;
}

// `view` goes in and out: it is scrolled and clamped here, and the caller must pass it again so
// that the next frame starts from the same place.
TerminalFrame Compose(const RemoteScreen& screen, const DialogInput& input, View& view, int columns, int rows) {
  TerminalFrame frame(columns, rows);
  const int gridColumns = std::clamp(screen.visibleColumns, 1, kGridColumns);
  const int gridRows = std::clamp(screen.visibleRows, 1, kGridRows);
  const std::string needed = std::to_string(gridColumns) + "x" + std::to_string(gridRows + kLinesBelowGrid);
  // Too small for a useful picture: just the needed size is shown, and the view stays untouched
  // for when the terminal grows.
  if (rows < kLinesBelowGrid + 1 || columns < 20) {
    frame.PutText(0, 0, "端末が小さすぎます: " + needed + " 必要", 0xFFFFFF, 0);
    return frame;
  }
  const int viewColumns = std::min(gridColumns, columns);
  const int viewRows = std::min(gridRows, rows - kLinesBelowGrid);
  // What the view follows must not end up under a pinned key bar.
  const int followRows = screen.keyBarRow >= 0 && viewRows < gridRows && viewRows >= 2 ? viewRows - 1 : viewRows;
  const RemoteDialog* dialog = screen.TopDialog();
  // An open line input takes precedence over the program's cursor, since the user types there. Its
  // prompt, field and one more cell are followed, but no more than the view can hold.
  if (dialog && dialog->kind == dialogkind::LineInput)
    Follow(view, dialog->column, dialog->row, std::min(viewColumns, TextWidth(dialog->prompt) + dialog->maxLength + 1),
           viewColumns, followRows);
  else if (screen.cursorVisible)
    Follow(view, screen.cursorColumn, screen.cursorRow, 1, viewColumns, followRows);
  // Positions from the server may lie outside the visible grid. The upper limits cannot be
  // negative, because the view is at most as large as the grid.
  view.left = std::clamp(view.left, 0, gridColumns - viewColumns);
  view.top = std::clamp(view.top, 0, gridRows - viewRows);
  // Must come after the view has its final place, since pinning the key bar depends on view.top.
  const ViewLayout layout = LayoutFor(screen, view, columns, rows);

  for (int y = 0; y < viewRows; ++y)
    ComposeGridRow(screen, layout.GridRow(view, y), view.left, view.left + viewColumns, frame, y);
  if (screen.flash) {
    // Mapped row by row, because some of the rows may be out of view and a pinned key bar sits
    // apart from its neighbours.
    for (int r = screen.flash->row; r < screen.flash->row + screen.flash->rows; ++r)
      if (const int y = layout.TerminalRow(view, r); y >= 0) frame.Invert(screen.flash->col - view.left, y, screen.flash->cols, 1);
  }
  if (screen.cursorVisible) {
    frame.cursorX = screen.cursorColumn - view.left;
    frame.cursorY = layout.TerminalRow(view, screen.cursorRow);
    // The cursor is hidden when its cell is scrolled out or its row is covered by the pinned bar.
    frame.cursorVisible = frame.cursorX >= 0 && frame.cursorX < viewColumns && frame.cursorY >= 0;
  }
  // Drawn after the cursor is set, so a field's caret replaces the program's cursor.
  if (dialog) DrawDialog(frame, viewRows, *dialog, input, view, layout);

  // The program's status line: the message on the left, the device and output panels right.
  const int statusRow = rows - 2;
  frame.Fill(0, statusRow, columns, kStatusFg, kStatusBg);
  const std::string panels = screen.status[1] + " | " + screen.status[2];
  const int panelsWidth = TextWidth(panels);
  // The message stops one cell before the panels: with 80 columns and panels of 30 cells its limit
  // is 49 and the panels start at 50.
  frame.PutText(0, statusRow, screen.status[0], kStatusFg, kStatusBg, std::max(0, columns - panelsWidth - 1));
  frame.PutText(std::max(0, columns - panelsWidth), statusRow, panels, kStatusFg, kStatusBg);

  // The viewer's own line.
  const int lineRow = rows - 1;
  frame.Fill(0, lineRow, columns, kLineFg, kLineBg);
  // x collects the cells drawn so far, so each following part starts where the one before ended.
  int x = frame.PutText(0, lineRow, KeyboardText(screen.keyboard) + "  ", kLineFg, kLineBg);
  if (viewColumns < gridColumns || viewRows < gridRows)
    x += frame.PutText(x, lineRow, "表示 " + std::to_string(view.left) + "," + std::to_string(view.top) + " (全体は " + needed + ")  ",
                       kNoticeFg, kLineBg, columns - 1);
  // A notice takes the place of the key help for as long as it is not empty.
  if (!screen.notice.empty())
    frame.PutText(x, lineRow, screen.notice, kNoticeFg, kLineBg, columns - 1);
  else
    frame.PutText(x, lineRow, kKeysHelp, kLineFg, kLineBg, columns - 1);
  return frame;
}

}  // namespace qzt::attach
