#pragma once
// A cue line as the run screen lists the last fired and the next cues: cue number, start
// time and what the line does, in the columns of the cue sheet. Shift-JIS, because comment
// texts and file names come from the data as Shift-JIS bytes.
#include <string>

#include "showdata/ShowData.h"

namespace qzt {

// Width of the text in cells; shorter descriptions are padded with blanks.
constexpr int kRunCueLineColumns = 72;

std::string RunCueLineText(const CueLine& line, const ShowData& data, int timeUnit);

// The row shown where there is no cue (no last cue yet, or nothing left to fire).
std::string RunNoCueLineText();

}  // namespace qzt
