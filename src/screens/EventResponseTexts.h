#pragma once
// The texts of the response screen " 外部要因に対する動作設定": one row per event entry
// (time code in, time code lost, contact inputs 1..128) with its program, clock, mode, top
// and end cue, contact outputs and acceptance, and the key bar of each column.
#include <string>

#include "showdata/ShowData.h"

namespace qzt {

// The columns the cursor moves over, left to right.
enum EventColumn : int {
  EventColProgram = 0,
  EventColClock = 1,
  EventColMode = 2,
  EventColTop = 3,
  EventColEnd = 4,
  EventColContact1 = 5,  // .. EventColContact1 + 7
  EventColAccept = 13,
  EventColumnCount = 14,
};

// Where each column starts in a row and how wide it is (cells from the row's first cell).
struct EventColumnSpan {
  int x;
  int width;
};
EventColumnSpan EventColumnAt(int column);

// "TC_In: ", "TC_Of: ", "  %3d: " (input number).
std::string EventRowLabel(int entry);
// The whole row after the label (UTF-8): program part, contacts and acceptance.
std::string EventRowText(const EventEntry& entry, const ShowData& data);
// The key bar of a column.
std::string EventColumnKeyBar(int column);

}  // namespace qzt
