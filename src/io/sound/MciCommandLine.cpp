#include "io/sound/MciCommandLine.h"

namespace qzt {

std::vector<std::string> SplitMciCommand(std::string_view command) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ' || command[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (command[i] == '"') {
      std::size_t end = command.find('"', i + 1);
      if (end == std::string_view::npos) end = command.size();
      word.assign(command.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = command.find_first_of(" \t", i);
      if (end == std::string_view::npos) end = command.size();
      word.assign(command.substr(i, end - i));
      i = end;
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace qzt
