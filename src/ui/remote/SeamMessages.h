#pragma once
// The messages of the viewer seam: the character screen going out to remote viewers, keys,
// clicks and dialog answers coming back. Encode gives one framed message (length prefix
// included); Decode takes one body (type + payload, as FrameSplitter cuts it) and refuses
// anything malformed with a DecodeError, never reading past it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/remote/SeamWire.h"

namespace qzt::seam {

constexpr std::uint16_t kProtocolVersion = 1;

// Message types.
namespace type {
constexpr std::uint8_t Hello = 1, Geometry = 2, Cells = 3, Cursor = 4, Caption = 5,
                       Status = 6, Keyboard = 7, Flash = 8, Dialog = 9, DialogClosed = 10,
                       Bell = 11, Notice = 12;
constexpr std::uint8_t ViewerHello = 64, Key = 65, Click = 66, TakeKeyboard = 67,
                       DialogAnswer = 68, Wheel = 69;
}  // namespace type

// Modifier bits of keys, clicks and wheel turns.
namespace modifier {
constexpr std::uint8_t Shift = 1, Ctrl = 2, Alt = 4;
constexpr std::uint8_t All = Shift | Ctrl | Alt;
}  // namespace modifier

// ---------------------------------------------------------------- server to viewer

struct Hello {
  std::uint16_t protocolVersion = kProtocolVersion;
  std::uint16_t viewerId = 0;
  std::uint8_t gridColumns = 128, gridRows = 64;
  bool operator==(const Hello&) const = default;
};

struct Geometry {
  std::uint8_t visibleColumns = 0, visibleRows = 0;
  std::int8_t keyBarRow = -1;  // -1: no key bar
  std::uint8_t fontSize = 0;
  bool operator==(const Geometry&) const = default;
};

// Cells of one row that share their colours and attribute. Colours are 0xRRGGBB (the
// screen's ColorValue is 0x00BBGGRR; the stream converts). `bytes` are the Shift-JIS cell
// bytes, one per cell: the lead and trail bytes of a two-byte character are two cells.
struct CellRun {
  std::uint8_t row = 0, column = 0;
  std::uint32_t fg = 0, bg = 0;
  std::uint16_t attr = 0;
  std::string bytes;
  bool operator==(const CellRun&) const = default;
};
constexpr std::size_t kMaxRunCells = 255;

struct Cells {
  std::vector<CellRun> runs;
  bool operator==(const Cells&) const = default;
};

struct Cursor {
  std::uint8_t column = 0, row = 0;
  bool visible = false;  // only while a line input is open
  bool operator==(const Cursor&) const = default;
};

struct Caption {
  std::string text;
  bool operator==(const Caption&) const = default;
};

namespace panel {
constexpr std::uint8_t Message = 0, Devices = 1, OutputFlags = 2;
}

struct Status {
  std::uint8_t panel = panel::Message;
  std::string text;
  bool operator==(const Status&) const = default;
};

struct Keyboard {
  std::uint16_t holderViewerId = 0;  // 0: the desktop window or nobody
  std::string holderName;
  bool youHoldIt = false;
  bool operator==(const Keyboard&) const = default;
};

// The outlined function-key button while a key is pressed; nothing when none is.
struct FlashRect {
  std::uint8_t column = 0, row = 0, width = 0, height = 0;
  bool operator==(const FlashRect&) const = default;
};
struct Flash {
  std::optional<FlashRect> rect;
  bool operator==(const Flash&) const = default;
};

namespace dialogkind {
constexpr std::uint8_t MessageBox = 1, LineInput = 2, TextQuery = 3, Message = 4, Menu = 5;
}

// Answers of a dialog.
namespace result {
constexpr std::uint8_t Ok = 1;         // OK, YES, the entered text, the chosen menu item
constexpr std::uint8_t Cancel = 2;     // NO, Esc
constexpr std::uint8_t Reference = 3;  // F3 in a line input
}  // namespace result

struct MessageBoxDialog {
  std::uint8_t messageBoxKind = 4;  // 0 OK, 4 YES/NO (MessageBoxKind)
  std::string caption, line1, line2;
  bool operator==(const MessageBoxDialog&) const = default;
};

struct LineInputDialog {
  std::string prompt;
  std::uint8_t column = 0, row = 0, maxLength = 0;
  std::string text;
  std::uint32_t mode = 0;  // inputmode bits
  bool operator==(const LineInputDialog&) const = default;
};

struct TextQueryDialog {
  std::string caption, prompt, initialText;
  bool operator==(const TextQueryDialog&) const = default;
};

namespace severity {
constexpr std::uint8_t Info = 0, Warning = 1, Error = 2;
}

struct MessageDialog {
  std::uint8_t severity = severity::Info;
  std::string caption, text;
  bool operator==(const MessageDialog&) const = default;
};

struct MenuItem {
  std::int32_t id = 0;
  bool enabled = true;
  std::uint8_t depth = 0;
  std::string caption;
  bool operator==(const MenuItem&) const = default;
};

struct MenuDialog {
  std::vector<MenuItem> items;
  bool operator==(const MenuDialog&) const = default;
};

using DialogBody =
    std::variant<MessageBoxDialog, LineInputDialog, TextQueryDialog, MessageDialog, MenuDialog>;

struct Dialog {
  std::uint32_t dialogId = 0;
  DialogBody body;
  bool operator==(const Dialog&) const = default;
};

struct DialogClosed {
  std::uint32_t dialogId = 0;
  bool operator==(const DialogClosed&) const = default;
};

struct Bell {
  std::uint8_t sound = 0;  // BeepSound: 0 error, 1 exclamation, 2 question
  bool operator==(const Bell&) const = default;
};

struct Notice {
  std::string text;
  bool operator==(const Notice&) const = default;
};

using ServerMessage = std::variant<Hello, Geometry, Cells, Cursor, Caption, Status, Keyboard,
                                   Flash, Dialog, DialogClosed, Bell, Notice>;

// ---------------------------------------------------------------- viewer to server

struct ViewerHello {
  std::uint16_t protocolVersion = kProtocolVersion;
  std::string viewerName;  // e.g. "alice@booth pts/3"
  bool wantsKeyboard = false;
  bool operator==(const ViewerHello&) const = default;
};

struct Key {
  std::uint16_t virtualKey = 0;  // VirtualKeys.h, 1..255
  std::uint8_t modifiers = 0;
  bool operator==(const Key&) const = default;
};

namespace button {
constexpr std::uint8_t Left = 0, Right = 1;
}

struct Click {
  std::uint8_t column = 0, row = 0;
  std::uint8_t button = button::Left;
  std::uint8_t modifiers = 0;
  bool operator==(const Click&) const = default;
};

struct TakeKeyboard {
  bool operator==(const TakeKeyboard&) const = default;
};

struct DialogAnswer {
  std::uint32_t dialogId = 0;
  std::uint8_t result = result::Cancel;
  std::int32_t value = 0;
  std::string text;
  bool operator==(const DialogAnswer&) const = default;
};

struct Wheel {
  bool towardsUser = false;
  std::uint8_t modifiers = 0;
  bool operator==(const Wheel&) const = default;
};

using ViewerMessage = std::variant<ViewerHello, Key, Click, TakeKeyboard, DialogAnswer, Wheel>;

// ---------------------------------------------------------------- encode and decode

std::string Encode(const ServerMessage& message);
std::string Encode(const ViewerMessage& message);

template <typename Message>
struct Decoded {
  std::optional<Message> message;
  DecodeError error = DecodeError::None;
};

// `body` is the type byte and the payload, without the length prefix.
Decoded<ServerMessage> DecodeServerMessage(std::string_view body);
Decoded<ViewerMessage> DecodeViewerMessage(std::string_view body);

}  // namespace qzt::seam
