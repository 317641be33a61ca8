/*
 * Turns key and text events into the answer to the newest open question. Handle first calls
 * Follow, which resets the edit text, caret, button and menu position when the dialog id changes,
 * and then picks the handling by dialog kind. Events that only edit or move change this state and
 * give nothing back; an answering event gives a DialogReply that carries the dialog's id. The
 * drawing code reads the same state through the accessors.
 */
#include "attach/DialogInput.h"

#include <algorithm>

#include "ui/LineInput.h"
#include "ui/VirtualKeys.h"
#include "util/ShiftJis.h"

namespace qzt::attach {
namespace {

DialogReply Reply(const RemoteDialog& d, int result, std::int32_t value = 0, std::string text = {}) {
  return {d.id, result, value, std::move(text)};
}

bool IsKey(const InputEvent& e, int key) { return e.kind == InputKind::Key && e.vk == key; }

// Searches from `from` itself in the direction of step, which must not be 0. A start outside the
// list, or no enabled item on the way, gives -1.
int FirstEnabled(const RemoteDialog& d, int from, int step) {
  const int n = static_cast<int>(d.items.size());
  for (int i = from; i >= 0 && i < n; i += step)
    if (d.items[i].enabled) return i;
  return -1;
}

}  // namespace

std::vector<std::string> Utf8Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 61 C3 A9 splits into a one-byte and a two-byte string. Stray
    // continuation bytes stand alone, and the clamp below keeps a character cut off at the end
    // within the text.
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    n = std::min(n, text.size() - i);
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

std::string DialogInput::EditText() const {
  std::string text;
  for (const std::string& c : chars_) text += c;
  return text;
}

void DialogInput::Follow(const RemoteDialog& dialog) {
  // The id alone decides, so the same question seen again keeps what was typed so far.
  if (following_ && followed_ == dialog.id) return;
  following_ = true;
  followed_ = dialog.id;
  chars_ = Utf8Characters(dialog.text);
  caret_ = static_cast<int>(chars_.size());
  yes_ = false;  // NO is preselected
  // With no enabled item the index is 0 rather than -1; HandleMenu then refuses Enter there.
  menuIndex_ = std::max(0, FirstEnabled(dialog, 0, 1));
}

void DialogInput::Insert(const std::string& text, int maxLength) {
  // Works on a copy, so text that would exceed maxLength is refused whole and leaves characters
  // and caret as they were. With maxLength 4 and two double-byte characters present, even one more
  // letter makes 5 bytes and is dropped.
  std::vector<std::string> next = chars_;
  const std::vector<std::string> added = Utf8Characters(text);
  next.insert(next.begin() + caret_, added.begin(), added.end());
  std::string joined;
  for (const std::string& c : next) joined += c;
  // The field counts Shift-JIS bytes, as the window's edit field does.
  if (static_cast<int>(Utf8ToSjis(joined).size()) > maxLength) return;
  chars_ = std::move(next);
  caret_ += static_cast<int>(added.size());
}

std::optional<DialogReply> DialogInput::HandleEdit(const RemoteDialog& d, const InputEvent& e) {
  const bool lineInput = d.kind == dialogkind::LineInput;
  if (IsKey(e, vk::Return)) return Reply(d, 1, 0, EditText());
  if (IsKey(e, vk::Escape)) return Reply(d, 2);
  if (lineInput && IsKey(e, vk::F3) && e.mods == 0 && (d.mode & inputmode::AnyReference) != 0)
    return Reply(d, 3);
  const int size = static_cast<int>(chars_.size());
  // Keys with Ctrl or Alt style modifiers do not edit. Enter and Esc were handled above, whatever
  // their modifiers.
  if (e.kind == InputKind::Key && e.mods != keymod::Shift && e.mods != 0) return std::nullopt;
  // The caret stays within 0 and size. Backspace steps back before it erases: with the caret at 3
  // in "abc" it removes index 2 and leaves the caret at 2.
  if (IsKey(e, vk::Left)) caret_ = std::max(0, caret_ - 1);
  else if (IsKey(e, vk::Right)) caret_ = std::min(size, caret_ + 1);
  else if (IsKey(e, vk::Home)) caret_ = 0;
  else if (IsKey(e, vk::End)) caret_ = size;
  else if (IsKey(e, vk::Back) && caret_ > 0) chars_.erase(chars_.begin() + --caret_);
  else if (IsKey(e, vk::Delete) && caret_ < size) chars_.erase(chars_.begin() + caret_);
  else if (!e.text.empty()) Insert(e.text, lineInput ? d.maxLength : kTextQueryMaxLength);
  return std::nullopt;
}

std::optional<DialogReply> DialogInput::HandleMenu(const RemoteDialog& d, const InputEvent& e) {
  if (IsKey(e, vk::Escape)) return Reply(d, 2);
  if (IsKey(e, vk::Return)) {
    if (menuIndex_ < 0 || menuIndex_ >= static_cast<int>(d.items.size()) || !d.items[menuIndex_].enabled)
      return std::nullopt;
    return Reply(d, 1, d.items[menuIndex_].id);
  }
  const int step = IsKey(e, vk::Down) ? 1 : IsKey(e, vk::Up) ? -1 : 0;
  if (step != 0) {
    // There is no wrap-around: when no enabled item lies further that way, the selection stays.
    if (const int next = FirstEnabled(d, menuIndex_ + step, step); next >= 0) menuIndex_ = next;
  }
  return std::nullopt;
}

std::optional<DialogReply> DialogInput::Handle(const RemoteDialog& d, const InputEvent& e) {
  Follow(d);
  if (e.kind != InputKind::Key && e.kind != InputKind::Text) return std::nullopt;
  switch (d.kind) {
    case dialogkind::LineInput:
    case dialogkind::TextQuery:
      return HandleEdit(d, e);
    case dialogkind::Menu:
      return HandleMenu(d, e);
    case dialogkind::Message:
      if (IsKey(e, vk::Return) || IsKey(e, vk::Escape) || IsKey(e, vk::Space)) return Reply(d, 1);
      return std::nullopt;
    case dialogkind::MessageBox:
      if (d.messageBoxKind != kMessageBoxYesNo) {
        if (IsKey(e, vk::Return) || IsKey(e, vk::Space)) return Reply(d, 1);
        if (IsKey(e, vk::Escape)) return Reply(d, 2);
        return std::nullopt;
      }
      // The letters answer at once, whichever button is selected. Enter and Space take the
      // selected one, which is result 2 until an arrow or Tab has moved it.
      if (IsKey(e, 'Y')) return Reply(d, 1);
      if (IsKey(e, 'N') || IsKey(e, vk::Escape)) return Reply(d, 2);
      if (IsKey(e, vk::Return) || IsKey(e, vk::Space)) return Reply(d, yes_ ? 1 : 2);
      if (IsKey(e, vk::Left) || IsKey(e, vk::Right) || IsKey(e, vk::Tab)) yes_ = !yes_;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace qzt::attach
