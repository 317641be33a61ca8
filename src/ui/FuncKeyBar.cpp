/*
 * Turns a label string into twelve fixed-width keys and converts between key indexes and screen
 * columns. Parsing works on Shift-JIS bytes, since one byte fills one cell.
 */
#include "ui/FuncKeyBar.h"

#include "ui/VirtualKeys.h"
#include "util/ShiftJis.h"

namespace qzt {

FuncKeyLabels ParseFuncKeyLabels(std::string_view utf8) {
  const std::string s = Utf8ToSjis(utf8);
  FuncKeyLabels keys;
  std::size_t p = 0;
  for (auto& key : keys) {
    if (p >= s.size()) break;  // the rest stay empty
    if (s[p] == '$') {
      ++p;
      continue;
    }
    bool disabled = false;
    if (s[p] == '-') {
      disabled = true;
      ++p;
    }
    std::size_t len = 0;  // bytes of the label kept
    bool full = false;
    while (p < s.size() && s[p] != '|') {
      const bool lead = IsSjisLeadByte(static_cast<unsigned char>(s[p]));
      // Double-byte characters are stepped over whole, because their second byte can equal '|' and
      // would otherwise end the field.
      const std::size_t step = (lead && p + 1 < s.size()) ? 2 : 1;
      if (!full && len + step <= kFuncKeyWidth) {
        // Overwrites as many blanks as it inserts, so the label stays six bytes long.
        key.sjis.replace(len, step, s, p, step);
        len += step;
      } else {
        // Once one character does not fit, later narrower ones are dropped too, so no letter is
        // skipped mid-label.
        full = true;
      }
      p += step;
    }
    if (p < s.size()) ++p;  // the '|'
    if (disabled)
      key.state = FuncKeyState::Disabled;
    else if (len > 0)
      key.state = FuncKeyState::Enabled;
  }
  return keys;
}

// For F5, index 4: 2 + 4 * 7 + 1 = 31.
int FuncKeyColumn(int index) {
  // One group digit before keys 1, 5 and 9, one blank after every key.
  return 2 + index * (kFuncKeyWidth + 1) + index / 4;
}

int FuncKeyAtColumn(int column) {
  for (int i = 0; i < kFuncKeyCount; ++i) {
    const int first = FuncKeyColumn(i);
    if (column >= first && column < first + kFuncKeyWidth) return vk::F1 + i;
  }
  return 0;
}

}  // namespace qzt
