#include "screens/CountedServices.h"

namespace qzt {

int CountedServices::ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int helpContext) {
  ModalCount::Scope open(count_);
  return inner_.ShowDesktopMenu(items, helpContext);
}

std::optional<std::string> CountedServices::ChooseSaveFile(const FileDialogRequest& request) {
  ModalCount::Scope open(count_);
  return inner_.ChooseSaveFile(request);
}

std::optional<std::string> CountedServices::ChooseOpenFile(const FileDialogRequest& request) {
  ModalCount::Scope open(count_);
  return inner_.ChooseOpenFile(request);
}

std::optional<std::string> CountedServices::ChooseFolder(std::string_view title,
                                                         const std::string& folder) {
  ModalCount::Scope open(count_);
  return inner_.ChooseFolder(title, folder);
}

std::optional<uint32_t> CountedServices::ChooseColor(uint32_t initial) {
  ModalCount::Scope open(count_);
  return inner_.ChooseColor(initial);
}

std::optional<std::string> CountedServices::AskText(std::string_view caption, std::string_view prompt) {
  ModalCount::Scope open(count_);
  return inner_.AskText(caption, prompt);
}

}  // namespace qzt
