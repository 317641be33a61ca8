#pragma once
// The texts of one row of the cue program editor: the cue number, the start time and the
// type label with the fields of the line, each piece at its column of the list and in its
// colour. The editor prints the pieces; a line that the display filter leaves out is
// printed dimmed throughout.
#include <cstdint>
#include <string>
#include <vector>

#include "showdata/ShowData.h"

namespace qzt {

struct CueRowPiece {
  int x = 0;          // list column
  std::string sjis;   // Shift-JIS text
  int color = 0;      // colour code of the text
};

// Cells from the list's left edge to the end of the fields; the part strip starts after.
inline constexpr int kCueRowWidth = 70;
inline constexpr int kCueStripX = 70;  // list column of the part-usage strip

// A line of the program. `previous` is the line before it (nullptr on line 0).
std::vector<CueRowPiece> CueRowPieces(const CueLine& line, const CueLine* previous,
                                      const ShowData& data, int timeUnit);
// A row at or after the end of the program.
std::vector<CueRowPiece> CueEndRowPieces();

// The display filter: 0 all, 1-5 scene parts A-E, 6-10 chase parts A-E, 11 other lines.
inline constexpr int kCueFilterCount = 12;
const char* CueFilterName(int filter);
bool CueLineMatchesFilter(const CueLine& line, int filter);
// The next filter value, skipping chase parts D and E without the extended chase parts.
int NextCueFilter(int filter, bool exChasePart);

// One cell of the part-usage strip: the glyph byte 1..5 for a part bit of PartMask, with
// "before" the previous line's mask and "after" this line's.
unsigned char CuePartGlyph(const CueLine& line, uint16_t before, int bit);

}  // namespace qzt
