#pragma once
// The modal questions a screen asks: the line input, the confirmation box and the four plain
// message boxes. The shell shows the real ones; tests answer from a script (ScriptedDialogs).
#include <string>
#include <string_view>

#include "ui/LineInput.h"
#include "ui/MessageBox.h"

namespace qzt {

// Captions of the plain message boxes when the caller gives none.
inline constexpr std::string_view kErrorCaption = "エラー";
inline constexpr std::string_view kWarningCaption = "警告";
inline constexpr std::string_view kInfoCaption = "確認";
inline constexpr std::string_view kQuestionCaption = "確認";

inline std::string CaptionOr(std::string_view caption, std::string_view fallback) {
  return std::string(caption.empty() ? fallback : caption);
}

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows the line input over the cells of the request and returns what was accepted; a
  // rejected entry comes back as Cancel and its message is already on the status line.
  virtual LineInputResult AskLine(const LineInputRequest& request) = 0;
  // The confirmation box: 1 for OK or YES, 2 for NO or Esc.
  virtual int MessageBox(MessageBoxKind kind, std::string_view line1,
                         std::string_view line2 = {}) = 0;

  // Plain message boxes for errors that may come before or outside the character screen.
  virtual void ShowError(std::string_view message, std::string_view caption = {}) = 0;
  virtual void ShowWarning(std::string_view message, std::string_view caption = {}) = 0;
  virtual void ShowInfo(std::string_view message, std::string_view caption = {}) = 0;
  virtual bool AskYesNo(std::string_view message, std::string_view caption = {}) = 0;

  // A YES/NO confirmation; true only for YES.
  bool Confirm(std::string_view line1, std::string_view line2 = {}) {
    return MessageBox(MessageBoxKind::YesNo, line1, line2) == kMessageBoxOk;
  }
};

}  // namespace qzt
