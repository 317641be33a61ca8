#pragma once
// A sound command string split into its words: blanks separate words (several count as
// one), a word in double quotes keeps its blanks and loses the quotes.
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

std::vector<std::string> SplitMciCommand(std::string_view command);

}  // namespace qzt
