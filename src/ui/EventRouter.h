#pragma once
// Routes the main form's input to the active window: keys, key releases, mouse clicks, the
// wheel, double clicks and the timer tick, and acts on the HandlerResult a key handler
// returns. What lies outside the screen model (ending the program, the main menu pages, the
// hold switch, the idle display) is left to RouterHooks.
#include "ui/VirtualKeys.h"

namespace qzt {

class ChWindowManager;

class RouterHooks {
 public:
  virtual ~RouterHooks() = default;
  // -99: close the main form.
  virtual void Quit() {}
  // -101..-103: put main-menu page 1..3 on the main window.
  virtual void ShowMainMenuPage(int /*page*/) {}
  // The main window is active and drawn again: after -1 while it is active, or when it became
  // active again because the windows over it closed. It accepts inputs again.
  virtual void MainWindowRedrawn() {}
  // Alt+F10: toggle the hold switch.
  virtual void ToggleHold() {}
  // Any key or click ends the main screen's idle display; true when it was on.
  virtual bool EndIdleDisplay() { return false; }
};

class EventRouter {
 public:
  EventRouter(ChWindowManager& manager, RouterHooks& hooks) : manager_(manager), hooks_(hooks) {}

  // A key press. `formActive` is false while another form of the program has the focus.
  void KeyDown(int key, ShiftState shift, bool formActive = true);
  // A key release: Shift, Ctrl and Alt go to the handler (screens switch key bars back).
  void KeyUp(int key, ShiftState shift);
  // A mouse press at client pixel (x, y). Returns true when the client area needs a full
  // repaint (the idle display ended).
  bool MouseDown(int x, int y, MouseButton button, ShiftState shift);
  void MouseUp();
  // One wheel step: towards the user is a Down key, away an Up key.
  void Wheel(bool towardsUser, ShiftState shift);
  void DoubleClick();
  // The main timer's tick: the active window's refresh handler.
  void Tick();

 private:
  void ActOn(int result, ShiftState shift);

  ChWindowManager& manager_;
  RouterHooks& hooks_;
};

}  // namespace qzt
