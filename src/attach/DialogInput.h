#pragma once
// Answering the program's questions from the terminal's keys: the edit line of a line input
// or a text query, the button of a message box, the item of a menu. One question at a time
// (the newest); its state starts afresh when another question comes up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attach/RemoteScreen.h"
#include "attach/TerminalKeys.h"

namespace qzt::attach {

// What goes back in a DialogAnswer message.
struct DialogReply {
  std::uint32_t dialogId = 0;
  int result = 0;  // 1 OK/YES/Enter, 2 NO/Esc, 3 the reference key F3
  std::int32_t value = 0;
  std::string text;  // UTF-8
  bool operator==(const DialogReply&) const = default;
};

namespace dialogkind {
constexpr int MessageBox = 1, LineInput = 2, TextQuery = 3, Message = 4, Menu = 5;
}
constexpr int kMessageBoxYesNo = 4;
// A text query's longest answer in Shift-JIS bytes (file names and short texts).
constexpr int kTextQueryMaxLength = 250;

class DialogInput {
 public:
  // Makes the state follow `dialog` (the newest open question); a new one starts afresh.
  void Follow(const RemoteDialog& dialog);
  // A key for the question: the reply when it answers it, nothing while it only edits.
  std::optional<DialogReply> Handle(const RemoteDialog& dialog, const InputEvent& event);

  // For drawing.
  const std::vector<std::string>& Characters() const { return chars_; }  // the edit text
  std::string EditText() const;
  int Caret() const { return caret_; }  // in characters
  bool YesSelected() const { return yes_; }
  int MenuIndex() const { return menuIndex_; }

 private:
  std::optional<DialogReply> HandleEdit(const RemoteDialog& dialog, const InputEvent& event);
  std::optional<DialogReply> HandleMenu(const RemoteDialog& dialog, const InputEvent& event);
  void Insert(const std::string& text, int maxLength);

  std::uint32_t followed_ = 0;
  bool following_ = false;
  std::vector<std::string> chars_;
  int caret_ = 0;
  bool yes_ = false;
  int menuIndex_ = 0;
};

// The UTF-8 characters of `text`, one string each.
std::vector<std::string> Utf8Characters(const std::string& text);

}  // namespace qzt::attach
