#pragma once
// `qzt --attach`: the terminal viewer of a running program. It connects to the program's
// viewer socket (QZT.VIEW, this user's only), shows its screen on the terminal and sends the
// terminal's keys, until Ctrl+] detaches it; the program runs on.
#include <ostream>
#include <string>

namespace qzt::attach {

inline constexpr int kAttachDetached = 0;  // the viewer detached (Ctrl+], or a hang-up)
inline constexpr int kAttachFailed = 1;    // no program, refused, or the connection ended

// Runs the viewer on the terminal of standard input and output; one-line reasons go to `err`.
int RunAttach(const std::string& programFolder, std::ostream& err);

}  // namespace qzt::attach
