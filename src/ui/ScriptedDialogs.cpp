/*
 * Answers dialog calls from queues filled beforehand. Each call first adds a record to the log;
 * line inputs then draw on lines_, YES/NO questions on boxes_ and OK boxes on okEscapes_, while
 * errors, warnings and infos end at the log. The queues are independent, so the order of scripting
 * matters within one queue but not between them.
 */
#include "ui/ScriptedDialogs.h"

#include <optional>

#include "ui/ChScreen.h"
#include "ui/VirtualKeys.h"

namespace qzt {

void ScriptedDialogs::TypeLine(std::string text) {
  lines_.push_back({LineAction::Type, std::move(text)});
}
void ScriptedDialogs::CancelLine() { lines_.push_back({LineAction::Cancel, {}}); }
void ScriptedDialogs::PressReferenceKey() { lines_.push_back({LineAction::Reference, {}}); }
void ScriptedDialogs::AnswerBox(int result) { boxes_.push_back(result); }

LineInputResult ScriptedDialogs::AskLine(const LineInputRequest& request) {
  log_.push_back({Asked::Line, request.prompt, {}, request, MessageBoxKind::Ok});
  // With a screen, even an unanswered question goes through a session and its Escape instead of a
  // bare cancelled result.
  if (lines_.empty()) {
    ++unanswered_;
    return screen_ ? LineInputSession(*screen_, request).Escape() : CancelLineInput();
  }
  // Copied before pop_front, which destroys the queued element.
  const LineAnswer answer = lines_.front();
  lines_.pop_front();

  std::optional<LineInputSession> session;
  if (screen_) session.emplace(*screen_, request);
  switch (answer.action) {
    case LineAction::Type:
      return session ? session->Enter(answer.text) : AcceptLineInput(request, answer.text);
    case LineAction::Reference:
      if (HasReferenceKey(request.mode))
        return session ? session->ReferenceKey() : ReferenceLineInput();
      ++unanswered_;  // F3 is an ordinary key here: the script expected a picker
      [[fallthrough]];
    case LineAction::Cancel:
      break;
  }
  // Reached by a scripted cancel and by a reference answer in a mode without that key; the latter
  // has used up its entry and still raised unanswered_.
  return session ? session->Escape() : CancelLineInput();
}

int ScriptedDialogs::NextBox() {
  if (boxes_.empty()) {
    ++unanswered_;
    return kMessageBoxNo;
  }
  const int result = boxes_.front();
  boxes_.pop_front();
  return result;
}

int ScriptedDialogs::MessageBox(MessageBoxKind kind, std::string_view line1,
                                std::string_view line2) {
  log_.push_back({Asked::Box, std::string(line1), std::string(line2), {}, kind});
  // An OK box asks nothing: it takes no answer from the script.
  if (kind == MessageBoxKind::Ok) {
    // The number of entries counts, not their values: each one turns one OK box into
    // kMessageBoxNo.
    if (okEscapes_.empty()) return kMessageBoxOk;
    okEscapes_.pop_front();
    return kMessageBoxNo;
  }
  return NextBox();
}

void ScriptedDialogs::ShowError(std::string_view message, std::string_view caption) {
  log_.push_back({Asked::Error, std::string(message), CaptionOr(caption, kErrorCaption), {}, {}});
}

void ScriptedDialogs::ShowWarning(std::string_view message, std::string_view caption) {
  log_.push_back(
      {Asked::Warning, std::string(message), CaptionOr(caption, kWarningCaption), {}, {}});
}

void ScriptedDialogs::ShowInfo(std::string_view message, std::string_view caption) {
  log_.push_back({Asked::Info, std::string(message), CaptionOr(caption, kInfoCaption), {}, {}});
}

bool ScriptedDialogs::AskYesNo(std::string_view message, std::string_view caption) {
  log_.push_back(
      {Asked::YesNo, std::string(message), CaptionOr(caption, kQuestionCaption), {}, {}});
  // An empty queue yields kMessageBoxNo, so an unscripted question reads as false and is counted
  // by NextBox.
  return NextBox() == kMessageBoxOk;
}

}  // namespace qzt
