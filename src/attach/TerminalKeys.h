#pragma once
// The bytes a terminal sends for its keys, turned into the program's virtual keys. The
// terminal gives no key releases and no bare modifier keys: a key arrives whole, with the
// modifiers held while it was pressed. Pure code: bytes in, events out; the terminal's own
// key strings (terminfo) come in as a table so that any terminal type can be fed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qzt::attach {

// Modifier bits of the viewer's Key message.
namespace keymod {
constexpr std::uint8_t Shift = 1;
constexpr std::uint8_t Ctrl = 2;
constexpr std::uint8_t Alt = 4;
}  // namespace keymod

enum class InputKind {
  Key,           // a key for the program (vk, mods); `text` holds what it types, if anything
  Text,          // a character with no key code (e.g. Japanese from an input method)
  Detach,        // Ctrl+]: leave the program running and end this viewer
  TakeKeyboard,  // Ctrl+T: this viewer wants the keyboard
  Scroll,        // Alt+cursor keys: move the view of a terminal smaller than the screen
  Click,         // a mouse button pressed at a terminal cell (x, y), 0-based; vk 0 left, 1 right
  Wheel,         // the mouse wheel: dy -1 away from the user, +1 towards
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  int vk = 0;
  std::uint8_t mods = 0;
  std::string text;  // UTF-8
  int dx = 0, dy = 0;  // Scroll: the direction; Wheel: dy
  int x = 0, y = 0;    // Click: the terminal cell
  bool operator==(const InputEvent&) const = default;
};

// One terminal key string (terminfo's kf1, kcuu1, ...) and the key it stands for.
struct KeyString {
  std::string bytes;
  int vk = 0;
  std::uint8_t mods = 0;
};

// The key strings of a terminfo entry by capability name: kf1..kf63 (F13.. are the
// modified F-keys, twelve per modifier set as xterm numbers them), cursor keys, ...
// `lookup` returns the capability's string or "" when the entry has none.
std::vector<KeyString> TerminfoKeyStrings(const std::function<std::string(const char*)>& lookup);

class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeyString> terminalKeys = {});

  // Takes bytes as they arrive and returns the complete events among them. A lone Esc (or
  // the start of a key string cut short) is held until more bytes come or Flush is called.
  std::vector<InputEvent> Feed(std::string_view bytes);
  // Called when no byte followed within the Esc delay: what is held is taken as typed.
  std::vector<InputEvent> Flush();
  bool Pending() const { return !pending_.empty(); }

 private:
  // How much of `pending_` the next event takes: > 0 complete, 0 needs more bytes.
  std::size_t DecodeOne(bool final, std::vector<InputEvent>& out);
  std::size_t DecodeEscape(bool final, std::vector<InputEvent>& out);

  std::vector<KeyString> terminalKeys_;
  std::string pending_;
};

// The key event of one printable ASCII character (US keyboard), with its text.
InputEvent AsciiKey(char c);

}  // namespace qzt::attach
