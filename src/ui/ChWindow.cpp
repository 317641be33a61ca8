/*
 * Draws windows as cells through ChScreen and links them by parent pointers, with the manager
 * holding the active end of the chain. Init comes before Open: it sets the corners and clears the
 * handlers, so handlers must be assigned after it. Open deactivates the parent, draws this window
 * and registers it, and Close blanks the rectangle and makes the parent active again. Drawing
 * moves the screen's shared output position and changes its colours, so code that prints
 * afterwards must set its own position.
 */
#include "ui/ChWindow.h"

#include <algorithm>

#include "ui/ByteFormat.h"
#include "ui/ChScreen.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {
// More windows than the screens ever stack: a guard against a parent chain that loops.
constexpr std::size_t kMostOpenWindows = 64;
// Client height that shows rows 0..bottomRow plus the information line, key bar and status bar.
int HeightToShow(int bottomRow, int fontSize) {
  // A window whose bottom row is 20 needs 21 rows plus 3 for the bars, 24 row heights in all.
  return (bottomRow + 1) * RowHeight(fontSize) + 3 * RowHeight(fontSize);
}
}  // namespace

ChScreen& ChWindow::Screen() const { return manager_->Screen(); }

void ChWindow::Init(ChWindow* parentWindow, std::string titleText, std::uint32_t windowStyle,
                    int left, int top, int right, int bottom) {
  parent = parentWindow;
  style = windowStyle;
  x1 = std::clamp(left, 0, kGridColumns - 1);
  y1 = std::clamp(top, 0, kGridRows - 1);
  // The right and bottom corners are limited from the left and top ones, so the size is at least 1
  // by 1. Columns 120 to 140 become 120 to 127, width 8.
  x2 = std::clamp(right, x1, kGridColumns - 1);
  y2 = std::clamp(bottom, y1, kGridRows - 1);
  width = x2 - x1 + 1;
  height = y2 - y1 + 1;
  active = false;
  title = std::move(titleText);
  keyHandler = nullptr;
  mouseHandler = nullptr;
  doubleClickHandler = nullptr;
  refreshHandler = nullptr;
  programEndHandler = nullptr;
  if (!IsBare()) {
    // Opening a smaller window never lowers the minimum, so the windows beneath it still fit.
    manager_->SetMinClientHeight(
        std::max(manager_->MinClientHeight(), HeightToShow(y2, Screen().FontSize())));
  }
}

void ChWindow::DrawTitle(std::string_view text) {
  if (IsBare()) return;
  ChScreen& s = Screen();
  // The bar colour follows the active flag, so Open and Deactivate set that flag before they call
  // this.
  s.SetColors(color::TitleFg, active ? color::TitleAct : color::TitleNeg);
  s.Locate(x1, y1);
  s.SetAttr(IsPanel() ? frameattr::TitleStartPanel : frameattr::TitleStartFramed);
  s.PrintSjis(" ");
  s.SetAttr(frameattr::TitleText);
  s.PrintSjis(FitSjis(Utf8ToSjis(text), x2 - x1 - 1));
  s.SetAttr(IsPanel() ? frameattr::TitleEndPanel : frameattr::TitleEndFramed);
  s.Locate(x2, y1);
  s.PrintSjis(" ");
  s.SetAttr(0);
}

void ChWindow::DrawFrame(int frameColor) {
  ChScreen& s = Screen();
  const bool framed = IsFramed();
  // A panel ignores the frame colour and keeps its edges on WinBg. That is why Deactivate redraws
  // only the title for it.
  s.SetColors(color::WinFg, framed ? frameColor : color::WinBg);
  // The title row belongs to DrawTitle, and the bottom row is drawn separately below with its own
  // corner attributes.
  for (int r = y1 + 1; r < y2; ++r) {
    s.Locate(x1, r);
    s.SetAttr(framed ? frameattr::FramedLeft : frameattr::PanelLeft);
    s.PrintSjis(" ");
    s.Locate(x2, r);
    s.SetAttr(framed ? frameattr::FramedRight : frameattr::PanelRight);
    s.PrintSjis(" ");
  }
  s.Locate(x1, y2);
  s.SetAttr(framed ? frameattr::FramedBottomLeft : frameattr::PanelBottomLeft);
  s.PrintSjis(" ");
  s.SetAttr(framed ? frameattr::FramedBottom : frameattr::PanelBottom);
  s.PrintSpaces(x2 - x1 - 1);
  s.Locate(x2, y2);
  s.SetAttr(framed ? frameattr::FramedBottomRight : frameattr::PanelBottomRight);
  s.PrintSjis(" ");
  s.SetAttr(0);
}

void ChWindow::BlankRows(int fgCode, int bgCode) {
  ChScreen& s = Screen();
  s.SetColors(fgCode, bgCode);
  s.SetAttr(0);
  for (int r = y1; r <= y2; ++r) {
    s.Locate(x1, r);
    s.PrintSpaces(width);
  }
}

void ChWindow::Open() {
  // The parent must be redrawn first; done later, its title and frame would be drawn over this
  // window where the two overlap.
  if (parent) parent->Deactivate();
  active = true;
  ChScreen& s = Screen();
  if (IsBare()) {
    BlankRows(color::WinFg, color::ScreenBg);
  } else {
    DrawTitle(title);
    s.SetAttr(0);
    // Over a framed parent the interior is written twice, so that every cell of it changes
    // and is repainted even where it already held the same blanks.
    const bool twice = parent && !parent->IsBare();
    for (int pass = twice ? 0 : 1; pass < 2; ++pass) {
      s.SetColors(color::WinFg, pass == 0 ? color::ScreenBg : color::WinBg);
      for (int r = y1 + 1; r < y2; ++r) {
        s.Locate(x1 + 1, r);
        s.PrintSpaces(x2 - x1 - 1);
      }
    }
    DrawFrame(color::FrameAct);
    if (style & winstyle::SeparatorBar) DrawSeparatorBar();
  }
  s.SetNormal();
  manager_->SetActive(this);
}

void ChWindow::DrawSeparatorBar() {
  // The bar needs a row below the title. With y1 = 5 and y2 = 7 it would land on row 5, the title
  // itself, so nothing is drawn; with y2 = 8 it goes on row 6.
  if (y2 - 2 <= y1) return;
  ChScreen& s = Screen();
  const bool shown = (style & winstyle::SeparatorBar) != 0;
  s.SetColors(shown ? color::WinHiBg : color::WinFg, color::WinBg);
  s.SetAttr(shown ? cellattr::RaisedBar : 0);
  s.Locate(x1 + 1, y2 - 2);
  s.PrintSpaces(x2 - x1 - 1);
  s.SetAttr(0);
}

void ChWindow::SetSeparatorBar(bool shown) {
  if (IsBare() || ((style & winstyle::SeparatorBar) != 0) == shown) return;
  // The style changes before the drawing because DrawSeparatorBar reads the flag to choose between
  // bar and blanks.
  style = shown ? (style | winstyle::SeparatorBar) : (style & ~winstyle::SeparatorBar);
  DrawSeparatorBar();
  Screen().SetNormal();
}

void ChWindow::Deactivate() {
  active = false;
  if (IsBare()) return;
  DrawTitle(title);
  if (IsFramed()) DrawFrame(color::FrameNeg);
}

// The parent becomes the active window in the manager, but its own active flag and title bar stay
// as Deactivate left them. The handlers are left in place, as one of them may be the caller.
void ChWindow::Close() {
  ChScreen& s = Screen();
  BlankRows(color::WinFg, color::ScreenBg);
  // BlankRows records only cells that changed, so the whole rectangle is invalidated explicitly.
  s.Invalidate(Cells());
  if (!parent || parent->IsBare())
    manager_->SetMinClientHeight(0);
  else
    manager_->SetMinClientHeight(HeightToShow(parent->y2, s.FontSize()));
  active = false;
  manager_->SetActive(parent);
  title.clear();
}

void ChWindow::Clear() { BlankRows(color::WinFg, color::ScreenBg); }

void ChWindow::WinLocate(int dx, int dy) { Screen().Locate(x1 + dx, y1 + dy); }

void ChWindow::ClearToEol() {
  ChScreen& s = Screen();
  // Column x2 holds the right frame and is kept: from column 10 with x2 = 40, columns 10 to 39 are
  // blanked. The current colours and attribute apply.
  if (s.Column() < x2) s.PrintSpaces(x2 - s.Column());
}

void ChWindowManager::EndProgram() {
  // The chain is taken first: a handler that closes its window makes its parent active.
  std::vector<ChWindow*> open;
  for (ChWindow* w = active_; w && open.size() < kMostOpenWindows; w = w->parent) open.push_back(w);
  for (ChWindow* w : open) {
    // Moving the handler into a local keeps it alive while it runs, even if it resets the window's
    // member. The window objects must stay valid until the loop ends, since their pointers were
    // collected beforehand.
    ProgramEndHandler handler = std::move(w->programEndHandler);
    w->programEndHandler = nullptr;  // once only, even should the close path run again
    if (handler) handler();
  }
}

std::vector<CellRect> ChWindowManager::ShownWindows() const {
  std::vector<CellRect> shown;
  // The main window is the one without a parent. With main, A and B stacked, the result is B then
  // A; with only A open it is A alone.
  if (!active_ || !active_->parent) return shown;
  shown.push_back(active_->Cells());
  if (active_->parent->parent) shown.push_back(active_->parent->Cells());
  return shown;
}

PixelRect ChWindow::WindowPixelRect() const { return CellsToPixels(Cells(), Screen().FontSize()); }

}  // namespace qzt
