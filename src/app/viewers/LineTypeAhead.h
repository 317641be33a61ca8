#pragma once
// Keys a viewer typed before its terminal showed the line input they open. A viewer sends
// "4", "0", Enter in one go; the "4" opens the level input on the program's side while "0" and
// Enter are still on their way as screen keys. In the window those keys land in the open
// input, so here they are applied to the input's text the same way.
#include <cstdint>
#include <string>

namespace qzt {

enum class TypeAhead {
  Ignored,  // a key a line input does not take (function keys, cursor keys, ...)
  Changed,  // the text took the key (a character, or Backspace)
  Enter,    // the input is accepted with the text as it stands
  Escape,   // the input is cancelled
};

// Applies one key (virtual-key code, seam modifier bits) to `text`, which holds at most
// `maxLength` Shift-JIS bytes; a character beyond that is ignored, as the edit field does.
TypeAhead ApplyTypeAhead(std::string& text, int virtualKey, std::uint8_t modifiers, int maxLength);

}  // namespace qzt
