/*
 * Sends input to whichever window the manager calls active and carries out what the handler
 * answers. KeyDown is the central path: clicks on the key bar and keys returned by a mouse handler
 * pass through it, and its result goes to ActOn, which reopens windows or calls the hooks.
 * Handlers can open or close windows, so the active window is looked up again after a handler has
 * run, before it is used.
 */
#include "ui/EventRouter.h"

#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/FuncKeyBar.h"
#include "ui/HandlerResult.h"

namespace qzt {
namespace {
// A chain of windows that close one another on key 0 ends long before this.
constexpr int kMaxReactivations = 64;
}  // namespace

// Loops only for closing results: each pass reopens the window now active and sends it key 0,
// whose answer becomes the next result. The limit stops handlers that keep answering "closed" from
// looping forever.
void EventRouter::ActOn(int result, ShiftState shift) {
  for (int i = 0; i < kMaxReactivations; ++i) {
    ChWindow* active = manager_.Active();
    if (!active) return;
    if (result == handler::Redraw) {
      active->Open();
      if (!active->parent) hooks_.MainWindowRedrawn();
      return;
    }
    if (result == handler::Closed || result == handler::ClosedChild) {
      // The window below becomes active again and hears key 0; its answer is acted on too.
      active->Open();
      // A window without a parent is the main window; the hook runs before key 0 is sent, so it
      // already accepts input by then.
      if (!active->parent) hooks_.MainWindowRedrawn();
      if (!active->keyHandler) return;
      result = active->keyHandler(handler::ReactivateKey, shift);
      continue;
    }
    if (result == handler::Quit) {
      hooks_.Quit();
    } else if (result <= handler::MainMenuPage1 && result >= handler::MainMenuPage3) {
      // Turns the code into a page number: -102 gives -101 + 102 + 1 = 2.
      hooks_.ShowMainMenuPage(handler::MainMenuPage1 - result + 1);
    }
    return;
  }
}

// The key flashes on the bar even when the form is inactive or no handler exists. With Alt held
// nothing reaches the handler, and only F10 has an effect.
void EventRouter::KeyDown(int key, ShiftState shift, bool formActive) {
  ChScreen& screen = manager_.Screen();
  screen.FlashFuncKey(key);
  ChWindow* active = manager_.Active();
  if (!formActive || !active || !active->keyHandler) return;
  key = NumpadToDigit(key);
  hooks_.EndIdleDisplay();
  if (shift & shift::Alt) {
    if (key == vk::F10) {
      hooks_.ToggleHold();
      screen.Beep(BeepSound::Exclamation);
    }
    return;
  }
  ActOn(active->keyHandler(key, shift), shift);
}

void EventRouter::KeyUp(int key, ShiftState shift) {
  manager_.Screen().ClearFlash();
  if (key != vk::Shift && key != vk::Control && key != vk::Menu) return;
  ChWindow* active = manager_.Active();
  if (active && active->keyHandler) active->keyHandler(key, shift);
}

bool EventRouter::MouseDown(int x, int y, MouseButton button, ShiftState shift) {
  // Asked first and remembered, because KeyDown asks again further down and the caller needs the
  // answer from before the click ended the display.
  const bool repaint = hooks_.EndIdleDisplay();
  if (repaint) manager_.Screen().InvalidateAll();
  ChScreen& screen = manager_.Screen();
  const int column = ColumnAt(x, screen.FontSize());
  const int row = RowAt(y, screen.FontSize());
  if (screen.KeyBarRow() >= 0 && row == screen.KeyBarRow()) {
    if (const int key = FuncKeyAtColumn(column); key != 0) KeyDown(key, shift);
    return repaint;
  }
  ChWindow* active = manager_.Active();
  if (!active || !active->mouseHandler) return repaint;
  // A mouse handler answers with a key code to be handled as if pressed, or 0 when the click is
  // finished with.
  if (const int key = active->mouseHandler(column, row, button, shift); key != 0)
    KeyDown(key, shift);
  return repaint;
}

void EventRouter::MouseUp() { manager_.Screen().ClearFlash(); }

void EventRouter::Wheel(bool towardsUser, ShiftState shift) {
  ChWindow* active = manager_.Active();
  if (!active || !active->keyHandler) return;
  active->keyHandler(towardsUser ? vk::Down : vk::Up, shift);
  if (shift & shift::Shift) {
    // The first key may have changed the active window, so key 0 goes to the one active now.
    active = manager_.Active();
    if (active && active->keyHandler) active->keyHandler(0, shift);
  }
}

void EventRouter::DoubleClick() {
  ChWindow* active = manager_.Active();
  if (!active || !active->doubleClickHandler) return;
  const int result = active->doubleClickHandler();
  // Only closing results are acted on; Redraw or Quit from a double click has no effect.
  if (result == handler::Closed || result == handler::ClosedChild) ActOn(result, shift::None);
}

void EventRouter::Tick() {
  ChWindow* active = manager_.Active();
  if (!active || !active->refreshHandler) return;
  if (active->refreshHandler() == handler::Redraw) {
    active = manager_.Active();
    if (active) active->Open();
  }
}

}  // namespace qzt
