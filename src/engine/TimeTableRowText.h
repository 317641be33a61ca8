#pragma once
// One time-table row as text, as the time-table run screen and the time-table editor show
// it: time, program with clock, mode, top and end cue, and the eight contact outputs.
#include <string>

#include "showdata/ShowData.h"

namespace qzt {

// The time column alone (8 columns): a time of day, "ｽﾀｰﾄｱｯﾌﾟ", "XX:XX:XX", or a sunrise or
// sunset offset in minutes.
std::string TimeTableTimeText(const TimeTableEntry& entry);

// The whole row (UTF-8). The cue numbers are looked up in `data`'s cue programs.
std::string TimeTableRowText(const TimeTableEntry& entry, const ShowData& data);

}  // namespace qzt
