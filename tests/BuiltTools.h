#pragma once
// The programs of this build (qzt, qzt-data, qzt-contacts) that tests start: CTest names their
// folder in QZT_TEST_TOOLS; a test program run by hand looks in the working folder.
#include <cstdlib>
#include <string>

namespace qzt {

inline std::string BuiltTool(const char* name) {
  const char* dir = std::getenv("QZT_TEST_TOOLS");
  return std::string(dir ? dir : ".") + "/" + name;
}

}  // namespace qzt
