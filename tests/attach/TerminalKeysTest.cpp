// The terminal's key bytes become the program's virtual keys, with the terminal's own key
// strings (terminfo) before the xterm forms every current terminal sends.
#include <gtest/gtest.h>

#include "attach/TerminalKeys.h"
#include "ui/VirtualKeys.h"

namespace qzt::attach {
namespace {

// A few strings of an xterm-like terminfo entry, as TerminfoKeyStrings reads them.
std::vector<KeyString> XtermLikeKeys() {
  const std::map<std::string, std::string> entry = {
      {"kf1", "\x1bOP"},        {"kf5", "\x1b[15~"},       {"kf12", "\x1b[24~"},
      {"kf13", "\x1b[1;2P"},    {"kf17", "\x1b[15;2~"},    {"kf25", "\x1b[1;5P"},
      {"kf36", "\x1b[24;5~"},   {"kf49", "\x1b[1;3P"},     {"kcuu1", "\x1bOA"},
      {"kbs", "\x7f"},          {"kdch1", "\x1b[3~"},      {"kLFT", "\x1b[1;2D"},
  };
  return TerminfoKeyStrings([&](const char* cap) -> std::string {
    auto it = entry.find(cap);
    return it == entry.end() ? std::string() : it->second;
  });
}

InputEvent K(int vk, std::uint8_t mods = 0, std::string text = {}) {
  InputEvent e;
  e.vk = vk;
  e.mods = mods;
  e.text = std::move(text);
  return e;
}

InputEvent Of(InputKind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

TEST(TerminalKeys, KeyStringsBecomeVirtualKeysWithModifiers) {
  const struct {
    const char* bytes;
    InputEvent event;
  } cases[] = {
      {"\x1bOP", K(vk::F1)},
      {"\x1b[15~", K(vk::F5)},
      {"\x1b[24~", K(vk::F12)},
      // The modified F-keys as terminfo numbers them (kf13 = Shift+F1, kf25 = Ctrl+F1,
      // kf36 = Ctrl+F12, kf49 = Alt+F1) ...
      {"\x1b[1;2P", K(vk::F1, keymod::Shift)},
      {"\x1b[15;2~", K(vk::F5, keymod::Shift)},
      {"\x1b[1;5P", K(vk::F1, keymod::Ctrl)},
      {"\x1b[24;5~", K(vk::F12, keymod::Ctrl)},
      {"\x1b[1;3P", K(vk::F1, keymod::Alt)},
      // ... and the xterm forms the entry does not list.
      {"\x1b[19;2~", K(vk::F8, keymod::Shift)},
      {"\x1b[23;6~", K(vk::F11, keymod::Shift | keymod::Ctrl)},
      {"\x1b[1;2Q", K(vk::F2, keymod::Shift)},
      {"\x1bOS", K(vk::F4)},
      {"\x1b[[C", K(vk::F3)},  // Linux console
      {"\x1b[11~", K(vk::F1)},  // rxvt, vt220
      {"\x1b[A", K(vk::Up)},
      {"\x1bOA", K(vk::Up)},
      {"\x1b[1;5C", K(vk::Right, keymod::Ctrl)},
      {"\x1b[1;2D", K(vk::Left, keymod::Shift)},
      {"\x1b[H", K(vk::Home)},
      {"\x1b[4~", K(vk::End)},
      {"\x1b[5~", K(vk::Prior)},
      {"\x1b[6;2~", K(vk::Next, keymod::Shift)},
      {"\x1b[2~", K(vk::Insert)},
      {"\x1b[3~", K(vk::Delete)},
      {"\x1b[Z", K(vk::Tab, keymod::Shift)},
      {"\x1bOM", K(vk::Return)},
      {"\x1bOq", K(vk::Numpad0 + 1)},  // application keypad
      {"\x1bOn", K(vk::Decimal)},
      // Single bytes.
      {"\r", K(vk::Return)},
      {"\t", K(vk::Tab)},
      {"\x7f", K(vk::Back)},
      {"\x08", K(vk::Back)},
      {"\x01", K('A', keymod::Ctrl)},
      {"\x03", K('C', keymod::Ctrl)},
      {"a", K('A', 0, "a")},
      {"A", K('A', keymod::Shift, "A")},
      {"7", K('7', 0, "7")},
      {" ", K(vk::Space, 0, " ")},
      {".", K(190, 0, ".")},
      {"-", K(189, 0, "-")},
      {"!", K('1', keymod::Shift, "!")},
      {"\x1bx", K('X', keymod::Alt)},
      {"\x1d", Of(InputKind::Detach)},
      {"\x14", Of(InputKind::TakeKeyboard)},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(XtermLikeKeys());
    const std::vector<InputEvent> events = decoder.Feed(c.bytes);
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(events[0], c.event) << testing::PrintToString(std::string(c.bytes)) << " vk " << events[0].vk
                                  << " mods " << int(events[0].mods);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(TerminalKeys, AnEscapeIsHeldUntilTheRestOrTheDelay) {
  KeyDecoder decoder(XtermLikeKeys());
  // A key string cut by the read: nothing yet, then the whole key.
  EXPECT_TRUE(decoder.Feed("\x1b[1").empty());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Feed(";2P"), std::vector<InputEvent>{K(vk::F1, keymod::Shift)});
  // A lone Esc is Esc once the delay passed.
  EXPECT_TRUE(decoder.Feed("\x1b").empty());
  EXPECT_EQ(decoder.Flush(), std::vector<InputEvent>{K(vk::Escape)});
  // Esc typed twice, then a key: each on its own.
  const std::vector<InputEvent> events = decoder.Feed("\x1b\x1b[A");
  EXPECT_EQ(events, (std::vector<InputEvent>{K(vk::Escape), K(vk::Up)}));
  // A sequence broken off by the delay is not taken for another key.
  EXPECT_TRUE(decoder.Feed("\x1b[").empty());
  EXPECT_EQ(decoder.Flush().front(), K(vk::Escape));
}

TEST(TerminalKeys, TextMouseAndViewScrolling) {
  KeyDecoder decoder;
  // UTF-8 characters arrive as text, also when cut between two reads.
  EXPECT_TRUE(decoder.Feed("\xE5\xAE").empty());
  std::vector<InputEvent> events = decoder.Feed("\xA2" "b");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputKind::Text);
  EXPECT_EQ(events[0].text, "客");
  EXPECT_EQ(events[1], K('B', 0, "b"));
  // A byte that starts no character is dropped, the rest still decodes.
  EXPECT_EQ(decoder.Feed("\xFF" "1"), std::vector<InputEvent>{K('1', 0, "1")});

  // SGR mouse reports: a left press at (10, 5) 1-based, a right press with Ctrl, the wheel;
  // releases and motion are no events.
  events = decoder.Feed("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<18;3;4M\x1b[<65;1;1M\x1b[<32;2;2M");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, InputKind::Click);
  EXPECT_EQ(std::tie(events[0].x, events[0].y, events[0].vk), std::make_tuple(9, 4, 0));
  EXPECT_EQ(events[1].kind, InputKind::Click);
  EXPECT_EQ(std::tie(events[1].vk, events[1].mods), std::make_tuple(1, keymod::Ctrl));
  EXPECT_EQ(events[2].kind, InputKind::Wheel);
  EXPECT_EQ(events[2].dy, 1);

  // Alt+cursor keys move the view and reach no screen.
  events = decoder.Feed("\x1b[1;3B\x1b[1;3D");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputKind::Scroll);
  EXPECT_EQ(std::tie(events[0].dx, events[0].dy), std::make_tuple(0, 1));
  EXPECT_EQ(std::tie(events[1].dx, events[1].dy), std::make_tuple(-1, 0));
  // Unknown sequences (focus reports, private modes) are swallowed whole.
  EXPECT_EQ(decoder.Feed("\x1b[I\x1b[?1;2c" "q"), std::vector<InputEvent>{K('Q', 0, "q")});
}

}  // namespace
}  // namespace qzt::attach
