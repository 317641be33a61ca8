/*
 * Translates the messages between server and viewer to and from their byte form. Encoding visits
 * the variant, writes the type byte from TypeOf and lets the matching Put add the fields; decoding
 * switches on that byte, and a Get function reads the fields and checks their ranges. Each Put and
 * its reader must use the same fields, widths and order, because the bytes carry no field names.
 * Failures collect in the WireReader, and Finish turns them into a refusal, so a half-read message
 * is not handed out.
 */
#include "ui/remote/SeamMessages.h"

#include <algorithm>
#include <type_traits>

#include "ui/ScreenGeometry.h"

namespace qzt::seam {

namespace {


// ---- encoding, one function per message

void Put(WireWriter& w, const Hello& m) {
  w.U16(m.protocolVersion);
  w.U16(m.viewerId);
  w.U8(m.gridColumns);
  w.U8(m.gridRows);
}

void Put(WireWriter& w, const Geometry& m) {
  w.U8(m.visibleColumns);
  w.U8(m.visibleRows);
  w.I8(m.keyBarRow);
  w.U8(m.fontSize);
}

void Put(WireWriter& w, const Cells& m) {
  // A 128 by 64 grid has 8192 cells and ScreenStream puts no cell into two runs, so its run count
  // fits in 16 bits.
  w.U16(static_cast<std::uint16_t>(m.runs.size()));
  for (const CellRun& run : m.runs) {
    // The count byte and the bytes written below must agree, or the reader would take the rest of
    // this run for the next header. Both use this capped value.
    const std::size_t count = std::min(run.bytes.size(), kMaxRunCells);
    // From here to the attribute a run header takes 1 + 1 + 1 + 3 + 3 + 2 = 11 bytes, the figure
    // behind kMaxGapInRun in ScreenStream.cpp.
    w.U8(run.row);
    w.U8(run.column);
    w.U8(static_cast<std::uint8_t>(count));
    w.U24(run.fg);
    w.U24(run.bg);
    w.U16(run.attr);
    w.Bytes(std::string_view(run.bytes).substr(0, count));
  }
}

void Put(WireWriter& w, const Cursor& m) {
  w.U8(m.column);
  w.U8(m.row);
  w.U8(m.visible);
}

void Put(WireWriter& w, const Caption& m) { w.String(m.text); }

void Put(WireWriter& w, const Status& m) {
  w.U8(m.panel);
  w.String(m.text);
}

void Put(WireWriter& w, const Keyboard& m) {
  w.U16(m.holderViewerId);
  w.String(m.holderName);
  w.U8(m.youHoldIt);
}

void Put(WireWriter& w, const Flash& m) {
  // A presence byte comes first; without a rectangle the message ends there, and GetFlash stops at
  // the same point.
  w.U8(m.rect.has_value());
  if (!m.rect) return;
  w.U8(m.rect->column);
  w.U8(m.rect->row);
  w.U8(m.rect->width);
  w.U8(m.rect->height);
}

// Each PutBody overload starts with its own kind byte, which GetDialog reads right after the
// dialog id to choose the branch.
void PutBody(WireWriter& w, const MessageBoxDialog& d) {
  w.U8(dialogkind::MessageBox);
  w.U8(d.messageBoxKind);
  w.String(d.caption);
  w.String(d.line1);
  w.String(d.line2);
}

void PutBody(WireWriter& w, const LineInputDialog& d) {
  w.U8(dialogkind::LineInput);
  w.String(d.prompt);
  w.U8(d.column);
  w.U8(d.row);
  w.U8(d.maxLength);
  w.String(d.text);
  w.U32(d.mode);
}

void PutBody(WireWriter& w, const TextQueryDialog& d) {
  w.U8(dialogkind::TextQuery);
  w.String(d.caption);
  w.String(d.prompt);
  w.String(d.initialText);
}

void PutBody(WireWriter& w, const MessageDialog& d) {
  w.U8(dialogkind::Message);
  w.U8(d.severity);
  w.String(d.caption);
  w.String(d.text);
}

void PutBody(WireWriter& w, const MenuDialog& d) {
  w.U8(dialogkind::Menu);
  w.U16(static_cast<std::uint16_t>(d.items.size()));
  for (const MenuItem& item : d.items) {
    // The item fields repeat count times with no separator, so a field added here must also be
    // read in the menu loop of GetDialog.
    w.I32(item.id);
    w.U8(item.enabled);
    w.U8(item.depth);
    w.String(item.caption);
  }
}

void Put(WireWriter& w, const Dialog& m) {
  w.U32(m.dialogId);
  // The variant picks the PutBody overload at run time. The overloads stand above this function so
  // that the generic lambda can find them.
  std::visit([&](const auto& body) { PutBody(w, body); }, m.body);
}

void Put(WireWriter& w, const DialogClosed& m) { w.U32(m.dialogId); }
void Put(WireWriter& w, const Bell& m) { w.U8(m.sound); }
void Put(WireWriter& w, const Notice& m) { w.String(m.text); }

void Put(WireWriter& w, const ViewerHello& m) {
  w.U16(m.protocolVersion);
  w.String(m.viewerName);
  w.U8(m.wantsKeyboard);
}

void Put(WireWriter& w, const Key& m) {
  w.U16(m.virtualKey);
  w.U8(m.modifiers);
}

void Put(WireWriter& w, const Click& m) {
  w.U8(m.column);
  w.U8(m.row);
  w.U8(m.button);
  w.U8(m.modifiers);
}

// The type byte alone carries the meaning, so there are no fields to write.
void Put(WireWriter&, const TakeKeyboard&) {}

void Put(WireWriter& w, const DialogAnswer& m) {
  w.U32(m.dialogId);
  w.U8(m.result);
  w.I32(m.value);
  w.String(m.text);
}

void Put(WireWriter& w, const Wheel& m) {
  w.U8(m.towardsUser);
  w.U8(m.modifiers);
}

// Maps a message type to its type byte at compile time. There is no fallback return, so every
// alternative of ServerMessage and ViewerMessage needs a line here.
template <typename Message>
constexpr std::uint8_t TypeOf() {
  if constexpr (std::is_same_v<Message, Hello>) return type::Hello;
  if constexpr (std::is_same_v<Message, Geometry>) return type::Geometry;
  if constexpr (std::is_same_v<Message, Cells>) return type::Cells;
  if constexpr (std::is_same_v<Message, Cursor>) return type::Cursor;
  if constexpr (std::is_same_v<Message, Caption>) return type::Caption;
  if constexpr (std::is_same_v<Message, Status>) return type::Status;
  if constexpr (std::is_same_v<Message, Keyboard>) return type::Keyboard;
  if constexpr (std::is_same_v<Message, Flash>) return type::Flash;
  if constexpr (std::is_same_v<Message, Dialog>) return type::Dialog;
  if constexpr (std::is_same_v<Message, DialogClosed>) return type::DialogClosed;
  if constexpr (std::is_same_v<Message, Bell>) return type::Bell;
  if constexpr (std::is_same_v<Message, Notice>) return type::Notice;
  if constexpr (std::is_same_v<Message, ViewerHello>) return type::ViewerHello;
  if constexpr (std::is_same_v<Message, Key>) return type::Key;
  if constexpr (std::is_same_v<Message, Click>) return type::Click;
  if constexpr (std::is_same_v<Message, TakeKeyboard>) return type::TakeKeyboard;
  if constexpr (std::is_same_v<Message, DialogAnswer>) return type::DialogAnswer;
  if constexpr (std::is_same_v<Message, Wheel>) return type::Wheel;
}

template <typename Variant>
std::string EncodeAny(const Variant& message) {
  return std::visit(
      [](const auto& m) {
        // decltype(m) is a reference to const; decay_t strips both, otherwise none of the
        // is_same_v tests in TypeOf would match.
        WireWriter w(TypeOf<std::decay_t<decltype(m)>>());
        Put(w, m);
        return std::move(w).Finish();
      },
      message);
}

// ---- decoding: each reader takes the payload's fields and checks their domains

bool ModifiersOk(std::uint8_t m) { return (m & ~modifier::All) == 0; }
// Checks the upper bounds alone, as the callers pass unsigned bytes: column 127 and row 63 are the
// last accepted.
bool CellOk(int column, int row) { return column < kGridColumns && row < kGridRows; }

// The protocol version is handed on as read; what is checked here is that the grid is neither
// empty nor larger than 128 by 64.
Hello GetHello(WireReader& r) {
  Hello m;
  m.protocolVersion = r.U16();
  m.viewerId = r.U16();
  m.gridColumns = r.U8();
  m.gridRows = r.U8();
  r.Require(m.gridColumns >= 1 && m.gridColumns <= kGridColumns && m.gridRows >= 1 &&
            m.gridRows <= kGridRows);
  return m;
}

Geometry GetGeometry(WireReader& r) {
  Geometry m;
  m.visibleColumns = r.U8();
  m.visibleRows = r.U8();
  m.keyBarRow = r.I8();
  m.fontSize = r.U8();
  // Visible sizes may be 0 and may reach the full grid, whereas keyBarRow is an index and stops at
  // 63, with -1 also accepted.
  r.Require(m.visibleColumns <= kGridColumns && m.visibleRows <= kGridRows &&
            m.keyBarRow >= -1 && m.keyBarRow < kGridRows);
  return m;
}

Cells GetCells(WireReader& r) {
  Cells m;
  const std::uint16_t count = r.U16();
  // Testing r.Ok() ends the loop at the first failure, so a count of 65535 in front of a few bytes
  // does not spin through all its rounds.
  for (std::uint16_t i = 0; i < count && r.Ok(); ++i) {
    CellRun run;
    run.row = r.U8();
    run.column = r.U8();
    const std::uint8_t cells = r.U8();
    run.fg = r.U24();
    run.bg = r.U24();
    run.attr = r.U16();
    // The sum is computed as int and cannot wrap at 256: column 120 with 8 cells gives 128 and
    // passes, with 9 cells it is refused. A run of no cells is refused too.
    r.Require(cells >= 1 && run.row < kGridRows && run.column + cells <= kGridColumns);
    run.bytes = r.Bytes(cells);
    // A failed read leaves a partly filled run, which must not enter the list.
    if (r.Ok()) m.runs.push_back(std::move(run));
  }
  return m;
}

Cursor GetCursor(WireReader& r) {
  Cursor m;
  m.column = r.U8();
  m.row = r.U8();
  m.visible = r.Flag();
  r.Require(CellOk(m.column, m.row));
  return m;
}

Status GetStatus(WireReader& r) {
  Status m;
  m.panel = r.U8();
  // Checks the panel number before the text is read; a failure here still surfaces in Finish,
  // since the reader remembers it.
  r.Require(m.panel <= panel::OutputFlags);
  m.text = r.String();
  return m;
}

Keyboard GetKeyboard(WireReader& r) {
  Keyboard m;
  m.holderViewerId = r.U16();
  m.holderName = r.String();
  m.youHoldIt = r.Flag();
  return m;
}

Flash GetFlash(WireReader& r) {
  Flash m;
  // An absent rectangle is a valid message and leaves m.rect empty.
  if (!r.Flag()) return m;
  FlashRect rect;
  rect.column = r.U8();
  rect.row = r.U8();
  rect.width = r.U8();
  rect.height = r.U8();
  // Right and bottom edges are exclusive, so a rectangle may end exactly at 128 or 64: column 118
  // with width 10 passes, width 11 does not.
  r.Require(rect.column + rect.width <= kGridColumns && rect.row + rect.height <= kGridRows);
  m.rect = rect;
  return m;
}

Dialog GetDialog(WireReader& r) {
  Dialog m;
  m.dialogId = r.U32();
  switch (r.U8()) {
    case dialogkind::MessageBox: {
      MessageBoxDialog d;
      d.messageBoxKind = r.U8();
      // These are the values of MessageBoxKind, Ok and YesNo; the numbers between them are
      // refused.
      r.Require(d.messageBoxKind == 0 || d.messageBoxKind == 4);
      d.caption = r.String();
      d.line1 = r.String();
      d.line2 = r.String();
      m.body = std::move(d);
      break;
    }
    case dialogkind::LineInput: {
      LineInputDialog d;
      d.prompt = r.String();
      d.column = r.U8();
      d.row = r.U8();
      d.maxLength = r.U8();
      d.text = r.String();
      d.mode = r.U32();
      // The check can follow the remaining reads because nothing uses the position before Finish.
      // The maximum length and the mode are passed on unchecked.
      r.Require(CellOk(d.column, d.row));
      m.body = std::move(d);
      break;
    }
    case dialogkind::TextQuery: {
      TextQueryDialog d;
      d.caption = r.String();
      d.prompt = r.String();
      d.initialText = r.String();
      m.body = std::move(d);
      break;
    }
    case dialogkind::Message: {
      MessageDialog d;
      d.severity = r.U8();
      r.Require(d.severity <= severity::Error);
      d.caption = r.String();
      d.text = r.String();
      m.body = std::move(d);
      break;
    }
    case dialogkind::Menu: {
      MenuDialog d;
      const std::uint16_t count = r.U16();
      // Same pattern as in GetCells: the loop stops at the first failure and an incomplete item is
      // dropped.
      for (std::uint16_t i = 0; i < count && r.Ok(); ++i) {
        MenuItem item;
        item.id = r.I32();
        item.enabled = r.Flag();
        item.depth = r.U8();
        item.caption = r.String();
        if (r.Ok()) d.items.push_back(std::move(item));
      }
      m.body = std::move(d);
      break;
    }
    default:
      // An unknown kind fails the reader, so the default body left in m is discarded by Finish.
      r.Require(false);
  }
  return m;
}

ViewerHello GetViewerHello(WireReader& r) {
  ViewerHello m;
  m.protocolVersion = r.U16();
  m.viewerName = r.String();
  m.wantsKeyboard = r.Flag();
  return m;
}

Key GetKey(WireReader& r) {
  Key m;
  m.virtualKey = r.U16();
  m.modifiers = r.U8();
  // The code travels in 16 bits, but virtual-key codes fit in 1 to 255; 0 and 256 are both
  // refused.
  r.Require(m.virtualKey >= 1 && m.virtualKey <= 255 && ModifiersOk(m.modifiers));
  return m;
}

Click GetClick(WireReader& r) {
  Click m;
  m.column = r.U8();
  m.row = r.U8();
  m.button = r.U8();
  m.modifiers = r.U8();
  r.Require(CellOk(m.column, m.row) && m.button <= button::Right && ModifiersOk(m.modifiers));
  return m;
}

// Value and text are read whatever the result is, so the sender must include both even when the
// answer needs neither.
DialogAnswer GetDialogAnswer(WireReader& r) {
  DialogAnswer m;
  m.dialogId = r.U32();
  m.result = r.U8();
  r.Require(m.result >= result::Ok && m.result <= result::Reference);
  m.value = r.I32();
  m.text = r.String();
  return m;
}

Wheel GetWheel(WireReader& r) {
  Wheel m;
  m.towardsUser = r.Flag();
  m.modifiers = r.U8();
  r.Require(ModifiersOk(m.modifiers));
  return m;
}

// Callers name Message without a reference, so m is an rvalue and is moved into the variant. The
// argument is evaluated before this body runs, which means all fields have been read when
// r.Finish() gives its verdict.
template <typename Message, typename Variant>
Decoded<Variant> Finish(WireReader& r, Message&& m) {
  Decoded<Variant> d;
  d.error = r.Finish();
  // The message is set on success alone; callers have to look at error first.
  if (d.error == DecodeError::None) d.message = Variant(std::forward<Message>(m));
  return d;
}

// For bodies turned down before any field is read: empty, too long or of an unknown type.
template <typename Variant>
Decoded<Variant> Refuse(DecodeError error) {
  Decoded<Variant> d;
  d.error = error;
  return d;
}

}  // namespace

std::string Encode(const ServerMessage& message) { return EncodeAny(message); }
std::string Encode(const ViewerMessage& message) { return EncodeAny(message); }

Decoded<ServerMessage> DecodeServerMessage(std::string_view body) {
  using V = ServerMessage;
  // Must come before body[0] and substr(1), which both need at least one byte.
  if (body.empty()) return Refuse<V>(DecodeError::ZeroLength);
  // The limit covers the whole body, type byte included, and is tested before any field is parsed.
  if (body.size() > kMaxServerMessage) return Refuse<V>(DecodeError::TooLong);
  WireReader r(body.substr(1));
  // char may be signed; without the cast a type byte of 0x80 or more would turn negative and match
  // no case.
  switch (static_cast<std::uint8_t>(body[0])) {
    case type::Hello: return Finish<Hello, V>(r, GetHello(r));
    case type::Geometry: return Finish<Geometry, V>(r, GetGeometry(r));
    case type::Cells: return Finish<Cells, V>(r, GetCells(r));
    case type::Cursor: return Finish<Cursor, V>(r, GetCursor(r));
    case type::Caption: return Finish<Caption, V>(r, Caption{r.String()});
    case type::Status: return Finish<Status, V>(r, GetStatus(r));
    case type::Keyboard: return Finish<Keyboard, V>(r, GetKeyboard(r));
    case type::Flash: return Finish<Flash, V>(r, GetFlash(r));
    case type::Dialog: return Finish<Dialog, V>(r, GetDialog(r));
    case type::DialogClosed: return Finish<DialogClosed, V>(r, DialogClosed{r.U32()});
    case type::Bell: {
      // Read into a local first, because the range check has to happen between reading the byte
      // and calling Finish.
      Bell m{r.U8()};
      r.Require(m.sound <= 2);
      return Finish<Bell, V>(r, std::move(m));
    }
    case type::Notice: return Finish<Notice, V>(r, Notice{r.String()});
    default: return Refuse<V>(DecodeError::UnknownType);
  }
}

// The counterpart for the other direction, with its own size limit and its own set of types; a
// type that belongs to the server's messages ends in the default branch.
Decoded<ViewerMessage> DecodeViewerMessage(std::string_view body) {
  using V = ViewerMessage;
  if (body.empty()) return Refuse<V>(DecodeError::ZeroLength);
  if (body.size() > kMaxViewerMessage) return Refuse<V>(DecodeError::TooLong);
  WireReader r(body.substr(1));
  switch (static_cast<std::uint8_t>(body[0])) {
    case type::ViewerHello: return Finish<ViewerHello, V>(r, GetViewerHello(r));
    case type::Key: return Finish<Key, V>(r, GetKey(r));
    case type::Click: return Finish<Click, V>(r, GetClick(r));
    // Nothing is read here, so Finish judges a payload from which no field was taken.
    case type::TakeKeyboard: return Finish<TakeKeyboard, V>(r, TakeKeyboard{});
    case type::DialogAnswer: return Finish<DialogAnswer, V>(r, GetDialogAnswer(r));
    case type::Wheel: return Finish<Wheel, V>(r, GetWheel(r));
    default: return Refuse<V>(DecodeError::UnknownType);
  }
}

}  // namespace qzt::seam
