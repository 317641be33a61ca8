#pragma once
// `qzt --send TEXT`: hands one text to the program running on a folder and prints its answer.
#include <ostream>
#include <string>

namespace qzt {

// Exit codes of the sender.
inline constexpr int kSendTaken = 0;      // the program answered that it took the command
inline constexpr int kSendNotTaken = 1;   // it answered that it did not, or nothing was sent
inline constexpr int kSendNoAnswer = 3;   // sent, but no answer: whether it was taken is unknown

// The program's answer goes to `out` when the command was taken, everything else to `err`.
int SendCommand(const std::string& programFolder, const std::string& text, std::ostream& out,
                std::ostream& err);

}  // namespace qzt
