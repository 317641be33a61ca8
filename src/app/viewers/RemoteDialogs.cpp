#include "app/viewers/RemoteDialogs.h"

#include "app/viewers/ViewerHub.h"
#include "ui/VirtualKeys.h"

namespace qzt {

using Outcome = ViewerHub::Outcome;

LineInputResult RemoteDialogs::AskLine(const LineInputRequest& request) {
  if (!screen_ || hub_.KeyboardHolder() == 0) return desktop_.Ask().AskLine(request);
  // The session puts the input's key bar up and reports a rejected entry, as in the window.
  LineInputSession session(*screen_, request);
  hub_.PaintCells();
  const Outcome outcome = hub_.AskHolder(seam::LineInputDialog{
      request.prompt, static_cast<std::uint8_t>(request.column),
      static_cast<std::uint8_t>(request.row),
      static_cast<std::uint8_t>(std::min(request.maxLength, 255)), request.text, request.mode});
  switch (outcome.kind) {
    case Outcome::Desktop:
      // Another question is already out: this one cannot be shown anywhere.
      return session.Escape();
    case Outcome::Withdrawn:
      return session.Escape();
    case Outcome::Answered:
      if (outcome.answer.result == seam::result::Ok) return session.Enter(outcome.answer.text);
      if (outcome.answer.result == seam::result::Reference && session.IsReferenceKey(vk::F3))
        return session.ReferenceKey();
      return session.Escape();
  }
  return session.Escape();
}

int RemoteDialogs::MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) {
  const Outcome outcome = hub_.AskHolder(seam::MessageBoxDialog{
      static_cast<std::uint8_t>(kind), std::string(kQuestionCaption), std::string(line1),
      std::string(line2)});
  switch (outcome.kind) {
    case Outcome::Desktop:
      return desktop_.Ask().MessageBox(kind, line1, line2);
    case Outcome::Withdrawn:
      return kind == MessageBoxKind::Ok ? kMessageBoxOk : kMessageBoxNo;
    case Outcome::Answered:
      break;
  }
  return outcome.answer.result == seam::result::Ok ? kMessageBoxOk : kMessageBoxNo;
}

bool RemoteDialogs::AskYesNo(std::string_view message, std::string_view caption) {
  const Outcome outcome = hub_.AskHolder(seam::MessageBoxDialog{
      static_cast<std::uint8_t>(MessageBoxKind::YesNo), CaptionOr(caption, kQuestionCaption),
      std::string(message), ""});
  if (outcome.kind == Outcome::Desktop) return desktop_.Ask().AskYesNo(message, caption);
  return outcome.kind == Outcome::Answered && outcome.answer.result == seam::result::Ok;
}

bool RemoteDialogs::ShowMessage(std::uint8_t severity, std::string_view caption,
                                std::string_view message) {
  const Outcome outcome =
      hub_.AskHolder(seam::MessageDialog{severity, std::string(caption), std::string(message)});
  if (outcome.kind == Outcome::Desktop) return false;
  // The log keeps every message, whoever saw it.
  hub_.Report("[" + std::string(caption) + "] " + std::string(message));
  return true;
}

void RemoteDialogs::ShowError(std::string_view message, std::string_view caption) {
  if (!ShowMessage(seam::severity::Error, CaptionOr(caption, kErrorCaption), message))
    desktop_.Ask().ShowError(message, caption);
}

void RemoteDialogs::ShowWarning(std::string_view message, std::string_view caption) {
  if (!ShowMessage(seam::severity::Warning, CaptionOr(caption, kWarningCaption), message))
    desktop_.Ask().ShowWarning(message, caption);
}

void RemoteDialogs::ShowInfo(std::string_view message, std::string_view caption) {
  if (!ShowMessage(seam::severity::Info, CaptionOr(caption, kInfoCaption), message))
    desktop_.Ask().ShowInfo(message, caption);
}

}  // namespace qzt
