#pragma once
// What a window's key handler asks the key router to do next. Any other value: nothing.

namespace qzt::handler {

constexpr int None = 0;
constexpr int Redraw = -1;          // redraw the active window as active
constexpr int Closed = -10;         // the handler closed its window
constexpr int ClosedChild = -20;    // the same, used by pop-up menus and pickers
constexpr int Quit = -99;           // close the main form, ending the program
constexpr int MainMenuPage1 = -101;  // -101..-103: switch the main window to menu page 1..3
constexpr int MainMenuPage3 = -103;

// Key 0 tells a handler that its window became active again (look at the closing code).
constexpr int ReactivateKey = 0;

}  // namespace qzt::handler
