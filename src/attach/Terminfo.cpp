#include "attach/Terminfo.h"

#include <curses.h>
#include <term.h>

namespace qzt::attach {

TerminalType ReadTerminfo(int fd) {
  TerminalType type;
  int status = 0;
  if (::setupterm(nullptr, fd, &status) != OK) return type;
  type.keys = TerminfoKeyStrings([](const char* cap) -> std::string {
    const char* s = ::tigetstr(const_cast<char*>(cap));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
  });
  // RGB is ncurses' own flag for direct colour; Tc is the one tmux and others set.
  type.rgb = ::tigetflag(const_cast<char*>("RGB")) > 0 || ::tigetflag(const_cast<char*>("Tc")) > 0;
  ::del_curterm(cur_term);
  return type;
}

}  // namespace qzt::attach
