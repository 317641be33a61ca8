/*
 * Decodes a terminal's byte stream into InputEvents. KeyDecoder appends arriving bytes to
 * `pending_` and calls DecodeOne until the buffer is empty or DecodeOne returns 0, meaning the
 * next event is incomplete. Escape sequences go on to DecodeEscape, which tries the terminal's own
 * strings (the table TerminfoKeyStrings builds) before the generic CSI and SS3 forms. The caller
 * must call Flush after a pause, since a lone Esc looks like the start of a longer sequence and is
 * held until then. A complete sequence is consumed even if it maps to no key.
 */
#include "attach/TerminalKeys.h"

#include <algorithm>
#include <charconv>

#include "ui/VirtualKeys.h"

namespace qzt::attach {
namespace {

constexpr char kEsc = 0x1b;
constexpr unsigned char kCtrlT = 0x14;
constexpr unsigned char kCtrlCloseBracket = 0x1d;

// Windows codes of the punctuation keys of a US keyboard, as the desktop window sends them.
constexpr int kOemSemicolon = 186, kOemPlus = 187, kOemComma = 188, kOemMinus = 189,
              kOemPeriod = 190, kOemSlash = 191, kOemTilde = 192, kOemOpenBracket = 219,
              kOemBackslash = 220, kOemCloseBracket = 221, kOemQuote = 222;

InputEvent Event(InputKind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

InputEvent Key(int vk, std::uint8_t mods = 0) {
  InputEvent e;
  e.vk = vk;
  e.mods = mods;
  return e;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
std::uint8_t XtermMods(int param) {
  // 0 (no parameter) and 1 mean no modifier. The bits are mapped one by one because keymod has
  // Ctrl as 2 and Alt as 4, the reverse of xterm: parameter 6 leaves bits 5, so Shift and Ctrl.
  if (param < 2) return 0;
  const int bits = param - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= keymod::Shift;
  if (bits & 2) mods |= keymod::Alt;
  if (bits & 4) mods |= keymod::Ctrl;
  return mods;
}

// The result has at least one value, which CsiEvent relies on for p[0]: empty text gives {0}. A
// part without leading digits counts as 0, so ";5" gives {0, 5}.
std::vector<int> Params(std::string_view text) {
  std::vector<int> params;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = text.find(';', start);
    const std::string_view part = text.substr(start, semi == std::string_view::npos ? text.npos : semi - start);
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    params.push_back(value);
    if (semi == std::string_view::npos) return params;
    start = semi + 1;
  }
}

// The key of a letter-final CSI or SS3 sequence (cursor keys, F1..F4, keypad), 0 for none.
int FinalLetterKey(char final) {
  switch (final) {
    case 'A': return vk::Up;
    case 'B': return vk::Down;
    case 'C': return vk::Right;
    case 'D': return vk::Left;
    case 'H': return vk::Home;
    case 'F': return vk::End;
    case 'P': return vk::F1;
    case 'Q': return vk::F2;
    case 'R': return vk::F3;
    case 'S': return vk::F4;
    default: return 0;
  }
}

// The key of "CSI n ~" (vt220 numbering), 0 for none.
int TildeKey(int n) {
  switch (n) {
    case 1: case 7: return vk::Home;
    case 2: return vk::Insert;
    case 3: return vk::Delete;
    case 4: case 8: return vk::End;
    case 5: return vk::Prior;
    case 6: return vk::Next;
    case 11: case 12: case 13: case 14: case 15: return vk::F1 + (n - 11);
    // The numbering skips 16 and 22, hence the separate runs: 17 is F6, and 24 is F11 + 1 = F12.
    case 17: case 18: case 19: case 20: case 21: return vk::F6 + (n - 17);
    case 23: case 24: return vk::F11 + (n - 23);
    default: return 0;
  }
}

// Application keypad (SS3 j..y, M): the keypad keys themselves.
int KeypadKey(char final) {
  if (final >= 'p' && final <= 'y') return vk::Numpad0 + (final - 'p');
  switch (final) {
    case 'j': return vk::Multiply;
    case 'k': return vk::Add;
    case 'l': return vk::Separator;
    case 'm': return vk::Subtract;
    case 'n': return vk::Decimal;
    case 'o': return vk::Divide;
    case 'M': return vk::Return;
    default: return 0;
  }
}

bool IsArrow(int key) { return key == vk::Up || key == vk::Down || key == vk::Left || key == vk::Right; }

// Alt+cursor keys move the view instead of reaching the program.
InputEvent CursorKey(int key, std::uint8_t mods) {
  // Alt must be the only modifier; with Shift or Ctrl added the arrow goes out as an ordinary key.
  if (IsArrow(key) && mods == keymod::Alt) {
    InputEvent e;
    e.kind = InputKind::Scroll;
    e.dx = key == vk::Left ? -1 : key == vk::Right ? 1 : 0;
    e.dy = key == vk::Up ? -1 : key == vk::Down ? 1 : 0;
    return e;
  }
  return Key(key, mods);
}

// SGR mouse report "CSI < b ; x ; y M": a press (or the wheel).
void MouseEvent(const std::vector<int>& p, std::vector<InputEvent>& out) {
  // Reports count cells from 1, so a coordinate of 0 is rejected before the subtraction below.
  if (p.size() != 3 || p[1] < 1 || p[2] < 1) return;
  const int b = p[0];
  InputEvent e;
  if (b & 4) e.mods |= keymod::Shift;
  if (b & 8) e.mods |= keymod::Alt;
  if (b & 16) e.mods |= keymod::Ctrl;
  if (b & 32) return;  // motion
  if (b & 64) {
    // Low bits 2 and 3 are the horizontal wheel. 64 gives dy -1 and 65 gives dy 1.
    if ((b & 3) > 1) return;
    e.kind = InputKind::Wheel;
    e.dy = (b & 1) ? 1 : -1;
  } else {
    if ((b & 3) != 0 && (b & 3) != 2) return;  // the middle button has no use
    e.kind = InputKind::Click;
    // b = 18 has low bits 2 and bit 16 set: a right click with Ctrl.
    e.vk = (b & 3) == 0 ? 0 : 1;
  }
  e.x = p[1] - 1;
  e.y = p[2] - 1;
  out.push_back(e);
}

void CsiEvent(std::string_view params, char final, std::vector<InputEvent>& out) {
  if (!params.empty() && params[0] == '<') {
    // A release ends in 'm' and is ignored, so a click gives one event.
    if (final == 'M') MouseEvent(Params(params.substr(1)), out);
    return;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;  // private forms
  const std::vector<int> p = Params(params);
  if (final == 'Z') {
    out.push_back(Key(vk::Tab, keymod::Shift));
  } else if (final == '~') {
    // ESC [ 3 ; 5 ~ arrives here as {3, 5}: Delete with Ctrl.
    if (const int key = TildeKey(p[0]); key != 0) out.push_back(CursorKey(key, XtermMods(p.size() > 1 ? p[1] : 0)));
  } else if (const int key = FinalLetterKey(final); key != 0) {
    out.push_back(CursorKey(key, XtermMods(p.size() > 1 ? p[1] : 0)));
  }
}

// Bytes of the UTF-8 character that starts with `lead`, 0 when it starts none.
std::size_t Utf8Length(unsigned char lead) {
  // C0, C1 and F5 upwards do not begin valid UTF-8, and 80 to BF are continuation bytes; they give
  // 0, and DecodeOne drops them one at a time.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// Letters use their upper-case code as `vk`, so 'a' and 'A' differ only in `mods` and `text`.
InputEvent AsciiKey(char c) {
  InputEvent e;
  e.text = std::string(1, c);
  if (c >= 'a' && c <= 'z') {
    e.vk = c - 'a' + 'A';
  } else if (c >= 'A' && c <= 'Z') {
    e.vk = c;
    e.mods = keymod::Shift;
  } else if (c >= '0' && c <= '9') {
    e.vk = c;
  } else {
    // Punctuation: the US key that types it, with Shift where that key needs it.
    static constexpr std::string_view kPlain = " ;=,-./`[\\]'";
    static constexpr int kPlainKeys[] = {vk::Space, kOemSemicolon, kOemPlus, kOemComma, kOemMinus,
                                         kOemPeriod, kOemSlash, kOemTilde, kOemOpenBracket,
                                         kOemBackslash, kOemCloseBracket, kOemQuote};
    // Each key table runs parallel to its string, so the two must change together. '%' is at index
    // 5 here and gives key '5' with Shift.
    static constexpr std::string_view kShifted = ")!@#$%^&*(:+<_>?~{|}\"";
    static constexpr int kShiftedKeys[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                           kOemSemicolon, kOemPlus, kOemComma, kOemMinus,
                                           kOemPeriod, kOemSlash, kOemTilde, kOemOpenBracket,
                                           kOemBackslash, kOemCloseBracket, kOemQuote};
    if (const std::size_t i = kPlain.find(c); i != std::string_view::npos) {
      e.vk = kPlainKeys[i];
    } else if (const std::size_t j = kShifted.find(c); j != std::string_view::npos) {
      e.vk = kShiftedKeys[j];
      e.mods = keymod::Shift;
    } else {
      e.kind = InputKind::Text;
    }
  }
  return e;
}

// Capabilities the entry lacks are skipped. When two share a string, the one added first wins, as
// DecodeEscape replaces a match only by a longer one.
std::vector<KeyString> TerminfoKeyStrings(const std::function<std::string(const char*)>& lookup) {
  std::vector<KeyString> keys;
  auto add = [&](const char* cap, int key, std::uint8_t mods) {
    std::string s = lookup(cap);
    if (!s.empty()) keys.push_back({std::move(s), key, mods});
  };
  // F13..F24 are Shift+F1..F12, F25..F36 Ctrl, F37..F48 Ctrl+Shift, F49..F60 Alt, F61..F63
  // Alt+Shift: the numbering of xterm and of the terminals that follow it.
  static constexpr std::uint8_t kSets[] = {0, keymod::Shift, keymod::Ctrl,
                                           keymod::Ctrl | keymod::Shift, keymod::Alt,
                                           keymod::Alt | keymod::Shift};
  // kf29 has n - 1 = 28: key 28 % 12 = 4 is F5, set 28 / 12 = 2 is Ctrl. Stopping at 63 keeps the
  // set index within the six entries.
  for (int n = 1; n <= 63; ++n) {
    const std::string cap = "kf" + std::to_string(n);
    add(cap.c_str(), vk::F1 + (n - 1) % 12, kSets[(n - 1) / 12]);
  }
  add("kcuu1", vk::Up, 0);
  add("kcud1", vk::Down, 0);
  add("kcub1", vk::Left, 0);
  add("kcuf1", vk::Right, 0);
  add("khome", vk::Home, 0);
  add("kend", vk::End, 0);
  add("kpp", vk::Prior, 0);
  add("knp", vk::Next, 0);
  add("kich1", vk::Insert, 0);
  add("kdch1", vk::Delete, 0);
  add("kcbt", vk::Tab, keymod::Shift);
  add("kent", vk::Return, 0);
  add("kLFT", vk::Left, keymod::Shift);
  add("kRIT", vk::Right, keymod::Shift);
  add("kHOM", vk::Home, keymod::Shift);
  add("kEND", vk::End, keymod::Shift);
  add("kIC", vk::Insert, keymod::Shift);
  add("kDC", vk::Delete, keymod::Shift);
  add("kind", vk::Down, keymod::Shift);
  add("kri", vk::Up, keymod::Shift);
  // Only escape sequences: single control bytes (kbs as ^H or DEL) are decoded by their byte.
  std::erase_if(keys, [](const KeyString& k) { return k.bytes.size() < 2 || k.bytes[0] != kEsc; });
  return keys;
}

KeyDecoder::KeyDecoder(std::vector<KeyString> terminalKeys) : terminalKeys_(std::move(terminalKeys)) {}

// A sequence may be split over several calls: "ESC [" stays in `pending_` and a later "A"
// completes it.
std::vector<InputEvent> KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<InputEvent> out;
  while (!pending_.empty()) {
    const std::size_t used = DecodeOne(false, out);
    if (used == 0) break;
    pending_.erase(0, used);
  }
  return out;
}

std::vector<InputEvent> KeyDecoder::Flush() {
  // The loop below removes at least one byte per round, so it ends even where DecodeOne takes
  // nothing.
  std::vector<InputEvent> out;
  while (!pending_.empty()) pending_.erase(0, std::max<std::size_t>(1, DecodeOne(true, out)));
  return out;
}

// `pending_` must not be empty. `final` comes from Flush and means no more bytes will follow, so
// incomplete input has to be settled now instead of returning 0.
std::size_t KeyDecoder::DecodeOne(bool final, std::vector<InputEvent>& out) {
  const auto c = static_cast<unsigned char>(pending_[0]);
  if (c == kEsc) return DecodeEscape(final, out);
  if (c >= 0x20 && c < 0x7f) {
    out.push_back(AsciiKey(static_cast<char>(c)));
    return 1;
  }
  if (c >= 0x80) {
    const std::size_t n = Utf8Length(c);
    if (n == 0) return 1;  // not a character: dropped
    if (pending_.size() < n) return final ? 1 : 0;
    // A wrong continuation byte drops only the lead; the rest is decoded on its own, so E3 41 42
    // still gives A and B.
    for (std::size_t i = 1; i < n; ++i)
      if ((static_cast<unsigned char>(pending_[i]) & 0xC0) != 0x80) return 1;
    InputEvent e;
    e.kind = InputKind::Text;
    e.text = pending_.substr(0, n);
    out.push_back(e);
    return n;
  }
  switch (c) {
    case kCtrlCloseBracket: out.push_back(Event(InputKind::Detach)); break;
    case kCtrlT: out.push_back(Event(InputKind::TakeKeyboard)); break;
    case '\r': case '\n': out.push_back(Key(vk::Return)); break;
    case '\t': out.push_back(Key(vk::Tab)); break;
    case 0x08: case 0x7f: out.push_back(Key(vk::Back)); break;
    case 0x00: out.push_back(Key(vk::Space, keymod::Ctrl)); break;
    default:
      // 0x03 gives 'A' + 3 - 1 = 'C'. Ctrl+H, I, J, M and T share their bytes with the cases above
      // and do not get here.
      if (c <= 0x1a) out.push_back(Key('A' + c - 1, keymod::Ctrl));  // Ctrl+letter
      break;  // Ctrl+\ , Ctrl+^, Ctrl+_: no key of the program
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool final, std::vector<InputEvent>& out) {
  const std::string_view p = pending_;
  // The terminal's own key strings first: the longest that matches.
  const KeyString* best = nullptr;
  bool longerPossible = false;
  for (const KeyString& k : terminalKeys_) {
    if (p.substr(0, k.bytes.size()) == k.bytes) {
      if (!best || k.bytes.size() > best->bytes.size()) best = &k;
    } else if (k.bytes.size() > p.size() && k.bytes.compare(0, p.size(), p) == 0) {
      longerPossible = true;
    }
  }
  // Waits even when a shorter string already matches, as the next byte may complete a longer one;
  // on Flush the shorter match is taken.
  if (longerPossible && !final) return 0;
  if (best) {
    out.push_back(CursorKey(best->vk, best->mods));
    return best->bytes.size();
  }
  if (p.size() < 2) {
    if (!final) return 0;
    out.push_back(Key(vk::Escape));
    return 1;
  }
  if (p[1] == '[') {
    // Linux console F1..F5: ESC [ [ A..E.
    if (p.size() >= 3 && p[2] == '[') {
      // On Flush only the Esc is dropped; the two brackets are then decoded as typed characters.
      if (p.size() < 4) return final ? 1 : 0;
      if (p[3] >= 'A' && p[3] <= 'E') out.push_back(Key(vk::F1 + (p[3] - 'A')));
      return 4;
    }
    // Skips parameter and intermediate bytes up to the final one. ESC [ 1 ; 5 C stops at i = 5,
    // hands "1;5" and 'C' to CsiEvent (Right with Ctrl) and takes 6 bytes.
    std::size_t i = 2;
    while (i < p.size() && static_cast<unsigned char>(p[i]) >= 0x20 && static_cast<unsigned char>(p[i]) <= 0x3f) ++i;
    if (i >= p.size()) {
      if (!final) return 0;
      // Only the Esc is taken, so a flushed ESC [ 1 comes out as Escape, '[' and '1'.
      out.push_back(Key(vk::Escape));
      return 1;
    }
    const char fin = p[i];
    // The offending byte is left for the next round: in ESC [ 1 ESC [ A the broken start is
    // dropped and the Up key still decodes.
    if (static_cast<unsigned char>(fin) < 0x40 || static_cast<unsigned char>(fin) > 0x7e) return i;  // broken
    CsiEvent(p.substr(2, i - 2), fin, out);
    return i + 1;
  }
  if (p[1] == 'O') {
    if (p.size() < 3) {
      if (!final) return 0;
      // Nothing followed, so this is Alt with a capital O and not the start of an SS3 sequence.
      out.push_back(Key('O', keymod::Alt | keymod::Shift));
      return 2;
    }
    if (const int key = FinalLetterKey(p[2]); key != 0) out.push_back(Key(key));
    else if (const int pad = KeypadKey(p[2]); pad != 0) out.push_back(Key(pad));
    return 3;
  }
  if (p[1] == kEsc) {
    // The second Esc stays, as it may start a sequence of its own: ESC ESC [ A gives Escape, then
    // Up.
    out.push_back(Key(vk::Escape));
    return 1;
  }
  // Esc and a character: the character's key with Alt (the terminal's Meta).
  if (static_cast<unsigned char>(p[1]) >= 0x20 && static_cast<unsigned char>(p[1]) < 0x7f) {
    InputEvent e = AsciiKey(p[1]);
    if (e.kind == InputKind::Key) {
      e.mods |= keymod::Alt;
      // A key with Alt types nothing, so the text set by AsciiKey is removed. Shift is kept: ESC X
      // gives X with Shift and Alt.
      e.text.clear();
      out.push_back(e);
    }
    return 2;
  }
  // A control byte or a non-ASCII character follows: Esc stands alone and DecodeOne takes the next
  // byte, so ESC and CR give Escape and Return.
  out.push_back(Key(vk::Escape));
  return 1;
}

}  // namespace qzt::attach
