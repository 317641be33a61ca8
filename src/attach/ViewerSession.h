#pragma once
// One viewer's state between the terminal and the program: the copy of the screen, the
// view, the open question's edit state; terminal input turned into the messages for the
// program. No terminal and no socket: the client feeds it and sends what it returns.
#include <vector>

#include "attach/DialogInput.h"
#include "attach/RemoteScreen.h"
#include "attach/ScreenComposer.h"
#include "attach/TerminalKeys.h"
#include "ui/remote/SeamMessages.h"

namespace qzt::attach {

// Shown on the viewer's line when it answers a question without holding the keyboard.
inline constexpr const char* kNotHoldingKeyboard = "鍵盤を持っていません (Ctrl+T で取れます)";

class ViewerSession {
 public:
  struct Outcome {
    std::vector<seam::ViewerMessage> send;
    bool detach = false;
  };

  // One input event on a terminal of `columns` x `rows`.
  Outcome Handle(const InputEvent& event, int columns, int rows);
  TerminalFrame Frame(int columns, int rows);

  RemoteScreen screen;
  DialogInput input;
  View view;
};

}  // namespace qzt::attach
