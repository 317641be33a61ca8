#pragma once
// Loading a data set only to look at it: the same steps and order as the program's load,
// but nothing in the folder is written (a missing or outdated ENV file is left as it is).
#include <string>

#include "showdata/DataSetFiles.h"
#include "showdata/ShowData.h"

namespace qzt {

struct LoadFailure {
  std::string path;    // the first file that did not load
  std::string reason;  // "is missing", "is too short (N bytes, M needed)", ...
};

// `env` keeps what it holds where the ENV file is missing or short.
bool LoadDataSetReadOnly(const std::string& folder, ShowData& data, EnvRecord& env,
                         LoadFailure& failure);

}  // namespace qzt
