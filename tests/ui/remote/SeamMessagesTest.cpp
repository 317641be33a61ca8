/*
 * Checks the binary messages exchanged between the screen server and its viewers. Encode puts a
 * four-byte length in front of a body made of a type byte and its payload; FrameSplitter cuts a
 * byte stream back into bodies, and DecodeServerMessage and DecodeViewerMessage turn a body into a
 * message or a DecodeError. The tests cover the round trip, the exact byte layout, tables of
 * malformed bodies for each direction, and the splitter's handling of partial input and bad
 * lengths.
 */
#include "ui/remote/SeamMessages.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/VirtualKeys.h"

namespace qzt::seam {
namespace {

// Cuts framed bytes into bodies, as a transport does.
std::vector<std::string> Split(const std::string& framed, std::size_t cap) {
  // The loop below ends on NeedMore as well as on Refused, so a refused frame shows up as a
  // missing body; the callers that check for exactly one body catch that.
  FrameSplitter splitter(cap);
  splitter.Append(framed);
  std::vector<std::string> bodies;
  std::string body;
  while (splitter.Next(body) == FrameSplitter::Status::Message) bodies.push_back(body);
  return bodies;
}

// Taking ints lets the tables write values above 127 without narrowing errors, and pushing them
// one by one keeps zero bytes, at which a string built from a literal would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(SeamMessages, ServerMessagesSurviveTheRoundTrip) {
  // The samples include edge values: a run that ends in the last cell of the grid, a run that
  // fills a row of 128 cells, a key-bar row of -1, an empty list of runs or menu items, and the
  // largest dialog id.
  const std::vector<ServerMessage> messages = {
      Hello{1, 7, 128, 64},
      Geometry{92, 30, 28, 20},
      Geometry{128, 64, -1, 12},
      Cells{{CellRun{0, 0, 0xFF0000, 0x002200, 0, "Scene 1"},
             CellRun{63, 126, 0x123456, 0xABCDEF, 0x0FF1, "\x82\xA0"},
             CellRun{5, 0, 0, 0, 0, std::string(128, 'x')}}},
      Cells{},
      Cursor{127, 63, true},
      Caption{"QZT - ショー"},
      Status{panel::Devices, "NET:ER MIDI"},
      Keyboard{3, "alice@booth pts/3", true},
      Flash{},
      Flash{FlashRect{10, 62, 8, 2}},
      Dialog{42, MessageBoxDialog{4, "確認", "Overwrite?", ""}},
      Dialog{43, LineInputDialog{"Name", 3, 4, 20, "abc", 0x81}},
      Dialog{44, TextQueryDialog{"Save", "File name", "show.dmx"}},
      Dialog{45, MessageDialog{severity::Error, "エラー", "Disk full"}},
      Dialog{46, MenuDialog{{MenuItem{-1, true, 0, "File"}, MenuItem{7, false, 1, "Open"}}}},
      Dialog{47, MenuDialog{}},
      DialogClosed{0xFFFFFFFF},
      Bell{2},
      Notice{"Open the palette dialog at the desktop"},
  };
  for (const ServerMessage& m : messages) {
    // The trace shows the position of the message type in the variant, which tells the failing
    // sample's type.
    SCOPED_TRACE(m.index());
    const auto bodies = Split(Encode(m), kMaxServerMessage);
    // The length prefix has to match the body exactly; otherwise the splitter would wait for more
    // bytes or find a second frame.
    ASSERT_EQ(bodies.size(), 1u);
    const auto decoded = DecodeServerMessage(bodies[0]);
    EXPECT_EQ(decoded.error, DecodeError::None);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(*decoded.message, m);
  }
}

TEST(SeamMessages, ViewerMessagesSurviveTheRoundTrip) {
  // Covers the ends of the accepted ranges, such as key 1, the last cell at 127,63, an empty name
  // and a negative number in an answer.
  const std::vector<ViewerMessage> messages = {
      ViewerHello{1, "bob@desk pts/0", true},
      ViewerHello{9, "", false},
      Key{vk::F12, modifier::All},
      Key{1, 0},
      Click{127, 63, button::Right, modifier::Ctrl},
      TakeKeyboard{},
      DialogAnswer{12, result::Reference, -5, "ファイル.txt"},
      Wheel{true, modifier::Shift},
  };
  for (const ViewerMessage& m : messages) {
    SCOPED_TRACE(m.index());
    const auto bodies = Split(Encode(m), kMaxViewerMessage);
    ASSERT_EQ(bodies.size(), 1u);
    const auto decoded = DecodeViewerMessage(bodies[0]);
    EXPECT_EQ(decoded.error, DecodeError::None);
    ASSERT_TRUE(decoded.message);
    EXPECT_EQ(*decoded.message, m);
  }
}

// The byte layout other programs (the terminal client, the web page) are written against.
TEST(SeamMessages, WireLayoutIsLittleEndianWithALengthPrefix) {
  // The prefix counts the type byte and payload but not itself: 1 type byte, 2 for the key (112,
  // 0) and 1 for the modifiers make 4.
  EXPECT_EQ(Encode(ViewerMessage{Key{vk::F1, modifier::Shift}}),
            Bytes({4, 0, 0, 0, 65, 112, 0, 1}));
  // The length is 15: type 1, run count 2, row, column and cell count 3, two colours of 3 bytes,
  // attributes 2 and one cell byte. Colours go out lowest byte first, so 0x112233 becomes 33 22
  // 11.
  EXPECT_EQ(Encode(ServerMessage{Cells{{CellRun{2, 3, 0x112233, 0x445566, 0x0102, "A"}}}}),
            Bytes({15, 0, 0, 0, 3, 1, 0, 2, 3, 1, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x02,
                   0x01, 'A'}));
  // A string carries its own two-byte length, counted in UTF-8 bytes and not in characters: 2 for
  // this one letter.
  EXPECT_EQ(Encode(ServerMessage{Caption{"é"}}), Bytes({5, 0, 0, 0, 5, 2, 0, 0xC3, 0xA9}));
}

TEST(SeamMessages, AStringOverTheLengthFieldIsCutAtACharacterBoundary) {
  std::string text;
  while (text.size() < 70000) text += "あ";  // three bytes each: 65535 falls inside one
  const auto decoded = DecodeServerMessage(Split(Encode(ServerMessage{Notice{text}}),
                                                 kMaxServerMessage)[0]);
  ASSERT_TRUE(decoded.message) << DecodeErrorName(decoded.error);
  const std::string& got = std::get<Notice>(*decoded.message).text;
  // A two-byte length field holds at most 65535, which is room for 21845 characters of three
  // bytes.
  EXPECT_EQ(got.size(), 65535u / 3 * 3);
  EXPECT_EQ(got, text.substr(0, got.size()));
}

// A body that a decoder must refuse, given without the length prefix because the decoders take
// what the splitter has already cut out.
struct RefusalCase {
  const char* name;
  std::string body;  // type byte and payload
  DecodeError error;
};

class ViewerDecoderRefuses : public ::testing::TestWithParam<RefusalCase> {};

// The exact error is compared as well, so a body refused for a different reason fails the test.
TEST_P(ViewerDecoderRefuses, MalformedBodies) {
  const auto decoded = DecodeViewerMessage(GetParam().body);
  EXPECT_FALSE(decoded.message);
  EXPECT_EQ(decoded.error, GetParam().error) << DecodeErrorName(decoded.error);
}

// Most rows break one rule in an otherwise well-formed body. The oversized one is filled with the
// TakeKeyboard type byte, yet the answer is TooLong and not TrailingBytes, so the cap is checked
// before the payload. Key 0, 1 read lowest byte first is 256, one above the limit. The names cover
// overlong forms, a lone continuation byte, a surrogate, a character cut short and Shift-JIS
// bytes, each refused as BadUtf8 instead of being repaired.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewerDecoderRefuses,
    ::testing::Values(
        RefusalCase{"Empty", "", DecodeError::ZeroLength},
        RefusalCase{"OverTheCap", std::string(kMaxViewerMessage + 1, '\x43'),
                    DecodeError::TooLong},
        RefusalCase{"UnknownType", Bytes({0x63}), DecodeError::UnknownType},
        RefusalCase{"ServerTypeFromAViewer", Bytes({type::Hello, 1, 0, 1, 0, 128, 64}),
                    DecodeError::UnknownType},
        RefusalCase{"KeyWithoutModifiers", Bytes({65, 13, 0}), DecodeError::Truncated},
        RefusalCase{"KeyWithAByteTooMany", Bytes({65, 13, 0, 0, 0}),
                    DecodeError::TrailingBytes},
        RefusalCase{"TakeKeyboardWithPayload", Bytes({67, 0}), DecodeError::TrailingBytes},
        RefusalCase{"KeyZero", Bytes({65, 0, 0, 0}), DecodeError::OutOfRange},
        RefusalCase{"KeyOver255", Bytes({65, 0, 1, 0}), DecodeError::OutOfRange},
        RefusalCase{"UnknownModifierBit", Bytes({65, 13, 0, 8}), DecodeError::OutOfRange},
        RefusalCase{"ClickPastTheLastColumn", Bytes({66, 128, 0, 0, 0}),
                    DecodeError::OutOfRange},
        RefusalCase{"ClickBelowTheLastRow", Bytes({66, 0, 64, 0, 0}), DecodeError::OutOfRange},
        RefusalCase{"ClickMiddleButton", Bytes({66, 0, 0, 2, 0}), DecodeError::OutOfRange},
        RefusalCase{"HelloFlagTwo", Bytes({64, 1, 0, 0, 0, 2}), DecodeError::OutOfRange},
        RefusalCase{"HelloNameLongerThanThePayload", Bytes({64, 1, 0, 9, 0, 'a', 'b', 1}),
                    DecodeError::Truncated},
        RefusalCase{"HelloNameOverlongUtf8", Bytes({64, 1, 0, 2, 0, 0xC0, 0x80, 1}),
                    DecodeError::BadUtf8},
        RefusalCase{"HelloNameLoneContinuation", Bytes({64, 1, 0, 1, 0, 0x80, 1}),
                    DecodeError::BadUtf8},
        RefusalCase{"HelloNameSurrogate", Bytes({64, 1, 0, 3, 0, 0xED, 0xA0, 0x80, 1}),
                    DecodeError::BadUtf8},
        RefusalCase{"HelloNameCutCharacter", Bytes({64, 1, 0, 2, 0, 0xE3, 0x81, 1}),
                    DecodeError::BadUtf8},
        RefusalCase{"HelloNameShiftJis", Bytes({64, 1, 0, 2, 0, 0x82, 0xA0, 1}),
                    DecodeError::BadUtf8},
        RefusalCase{"AnswerResultZero", Bytes({68, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                    DecodeError::OutOfRange},
        RefusalCase{"AnswerResultFour", Bytes({68, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}),
                    DecodeError::OutOfRange},
        RefusalCase{"WheelFlagTwo", Bytes({69, 2, 0}), DecodeError::OutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own because the two directions accept different type bytes; a body valid for one
// is an unknown type to the other.
class ServerDecoderRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ServerDecoderRefuses, MalformedBodies) {
  const auto decoded = DecodeServerMessage(GetParam().body);
  EXPECT_FALSE(decoded.message);
  EXPECT_EQ(decoded.error, GetParam().error) << DecodeErrorName(decoded.error);
}

// A run: row, column, count, fg, bg, attr, then the cell bytes.
std::string Run(int row, int column, int count, std::string bytes) {
  // The eight zeros are the two colours and the attributes. The count is not derived from the
  // bytes, so a case can announce more cells than it sends.
  return Bytes({row, column, count, 0, 0, 0, 0, 0, 0, 0, 0}) + bytes;
}

// Runs must stay inside one row: column 120 with 9 cells would end at 129, past the 128 columns,
// and the flash rectangle breaks the same limit. The key-bar row is a signed byte, where 0xFE
// means -2 and only -1 is allowed below zero. Counts that promise more runs, cells or menu items
// than the body holds give Truncated.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerDecoderRefuses,
    ::testing::Values(
        RefusalCase{"ViewerTypeFromTheServer", Bytes({type::Key, 13, 0, 0}),
                    DecodeError::UnknownType},
        RefusalCase{"RunCrossingTheRowEnd", Bytes({3, 1, 0}) + Run(0, 120, 9, "123456789"),
                    DecodeError::OutOfRange},
        RefusalCase{"RunOfNoCells", Bytes({3, 1, 0}) + Run(0, 0, 0, ""),
                    DecodeError::OutOfRange},
        RefusalCase{"RunBelowTheGrid", Bytes({3, 1, 0}) + Run(64, 0, 1, "x"),
                    DecodeError::OutOfRange},
        RefusalCase{"RunShorterThanItsCount", Bytes({3, 1, 0}) + Run(0, 0, 3, "xy"),
                    DecodeError::Truncated},
        RefusalCase{"MoreRunsAnnouncedThanSent", Bytes({3, 2, 0}) + Run(0, 0, 1, "x"),
                    DecodeError::Truncated},
        RefusalCase{"KeyBarRowBelowMinusOne", Bytes({2, 92, 30, 0xFE, 20}),
                    DecodeError::OutOfRange},
        RefusalCase{"StatusPanelThree", Bytes({6, 3, 0, 0}), DecodeError::OutOfRange},
        RefusalCase{"FlashPastTheGrid", Bytes({8, 1, 120, 62, 9, 2}), DecodeError::OutOfRange},
        RefusalCase{"UnknownDialogKind", Bytes({9, 1, 0, 0, 0, 6}), DecodeError::OutOfRange},
        RefusalCase{"MessageBoxKindTwo", Bytes({9, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}),
                    DecodeError::OutOfRange},
        RefusalCase{"MenuItemsCutShort", Bytes({9, 1, 0, 0, 0, 5, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
                    DecodeError::Truncated},
        RefusalCase{"BellUnknownSound", Bytes({11, 3}), DecodeError::OutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

// A transport may deliver any split of the stream, so the length prefix itself can arrive in
// pieces.
TEST(FrameSplitter, CutsAStreamArrivingByteByByte) {
  const std::string stream = Encode(ViewerMessage{Key{vk::Return, 0}}) +
                             Encode(ViewerMessage{TakeKeyboard{}}) +
                             Encode(ViewerMessage{ViewerHello{1, "ä", true}});
  FrameSplitter splitter(kMaxViewerMessage);
  std::vector<ViewerMessage> got;
  std::string body;
  for (char byte : stream) {
    splitter.Append(std::string_view(&byte, 1));
    // Next is called after each byte and answers NeedMore until a frame is complete. The loop must
    // run until it stops giving messages, since that is the only sign that nothing whole is left.
    while (splitter.Next(body) == FrameSplitter::Status::Message)
      got.push_back(*DecodeViewerMessage(body).message);
  }
  EXPECT_EQ(got, (std::vector<ViewerMessage>{Key{vk::Return, 0}, TakeKeyboard{},
                                             ViewerHello{1, "ä", true}}));
  // Nothing may stay behind after the last frame, or it would be taken for the start of the next
  // prefix.
  EXPECT_EQ(splitter.Buffered(), 0u);
}

TEST(FrameSplitter, RefusesABadLengthFromThePrefixAloneAndForGood) {
  struct Case {
    std::uint32_t length;
    FrameSplitter::Status status;
    DecodeError error;
  };
  // The cap of 4096 is itself allowed: that length waits for its bytes, while 4097 is refused.
  for (const Case& c : {Case{0, FrameSplitter::Status::Refused, DecodeError::ZeroLength},
                        Case{4097, FrameSplitter::Status::Refused, DecodeError::TooLong},
                        Case{0xFFFFFFFF, FrameSplitter::Status::Refused, DecodeError::TooLong},
                        Case{4096, FrameSplitter::Status::NeedMore, DecodeError::None}}) {
    SCOPED_TRACE(c.length);
    FrameSplitter splitter(kMaxViewerMessage);
    // Only the four prefix bytes are given, lowest first, so a refusal here cannot depend on a
    // body. A huge length is turned down before anything is collected for it.
    splitter.Append(Bytes({static_cast<int>(c.length & 0xFF), static_cast<int>(c.length >> 8 & 0xFF),
                           static_cast<int>(c.length >> 16 & 0xFF),
                           static_cast<int>(c.length >> 24)}));
    std::string body;
    EXPECT_EQ(splitter.Next(body), c.status);
    EXPECT_EQ(splitter.Error(), c.error);
    // The waiting case ends here, because the bytes appended below would simply count towards its
    // body.
    if (c.status != FrameSplitter::Status::Refused) continue;
    // A well-formed message follows, but after a bad length there is no telling where the next
    // frame begins, so the splitter stays refused.
    splitter.Append(Encode(ViewerMessage{TakeKeyboard{}}));
    EXPECT_EQ(splitter.Next(body), FrameSplitter::Status::Refused);
  }
  // Exactly the cap is a whole message once its bytes are there.
  FrameSplitter splitter(kMaxViewerMessage);
  // The prefix 0, 16 reads as 16 * 256 = 4096.
  splitter.Append(Bytes({0, 16, 0, 0}) + std::string(4096, 'x'));
  std::string body;
  // The splitter looks only at lengths, so a body of plain 'x' bytes passes; judging the type is
  // left to the decoders.
  EXPECT_EQ(splitter.Next(body), FrameSplitter::Status::Message);
  EXPECT_EQ(body.size(), 4096u);
}

}  // namespace
}  // namespace qzt::seam
