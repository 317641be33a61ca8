#pragma once
// What the terminfo entry of $TERM says about the terminal: its key strings and whether it
// takes 24-bit colours. Kept apart because the terminfo header defines a macro for every
// capability name.
#include <vector>

#include "attach/TerminalKeys.h"

namespace qzt::attach {

struct TerminalType {
  std::vector<KeyString> keys;  // empty for a terminal without an entry: xterm forms only
  bool rgb = false;
};

TerminalType ReadTerminfo(int fd);

}  // namespace qzt::attach
