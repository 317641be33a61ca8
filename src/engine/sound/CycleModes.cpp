#include "engine/sound/CycleModes.h"

namespace qzt {

std::string CycleModes::Of(const std::string& alias) {
  for (const auto& [known, mode] : known_)
    if (known == alias) return mode;
  known_.emplace_back(alias, mci_.StatusMode(alias));
  return known_.back().second;
}

void CycleModes::Changed(const std::string& alias) {
  std::erase_if(known_, [&](const auto& entry) { return entry.first == alias; });
}

}  // namespace qzt
