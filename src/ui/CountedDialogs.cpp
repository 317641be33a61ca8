/*
 * Each call takes a ModalCount::Scope before it reaches the wrapped dialogs, so the shared count
 * stays raised until the inner call returns or throws.
 */
#include "ui/CountedDialogs.h"

namespace qzt {

LineInputResult CountedDialogs::AskLine(const LineInputRequest& request) {
  // The scope must be a named local: a temporary would end at its semicolon, before the dialog
  // opens. Dialogs opened inside one another add up.
  ModalCount::Scope open(count_);
  return inner_.AskLine(request);
}

int CountedDialogs::MessageBox(MessageBoxKind kind, std::string_view line1, std::string_view line2) {
  ModalCount::Scope open(count_);
  return inner_.MessageBox(kind, line1, line2);
}

void CountedDialogs::ShowError(std::string_view message, std::string_view caption) {
  ModalCount::Scope open(count_);
  inner_.ShowError(message, caption);
}

void CountedDialogs::ShowWarning(std::string_view message, std::string_view caption) {
  ModalCount::Scope open(count_);
  inner_.ShowWarning(message, caption);
}

void CountedDialogs::ShowInfo(std::string_view message, std::string_view caption) {
  ModalCount::Scope open(count_);
  inner_.ShowInfo(message, caption);
}

bool CountedDialogs::AskYesNo(std::string_view message, std::string_view caption) {
  ModalCount::Scope open(count_);
  return inner_.AskYesNo(message, caption);
}

}  // namespace qzt
