#pragma once
// Helpers for the report tests: expected lines are written in UTF-8 and compared as the
// Shift-JIS bytes the report holds.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "showdata/ShowData.h"
#include "util/ShiftJis.h"

namespace qzt {

// The Shift-JIS bytes of `lines`, each ended by CR LF.
inline std::string SjisLines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += Utf8ToSjis(line) + "\r\n";
  return bytes;
}

// Report bytes cut at CR LF, converted to UTF-8 for readable failures. A report that does not
// end in CR LF yields a last element holding the rest.
inline std::vector<std::string> ReportLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(SjisToUtf8(bytes.substr(start)) + "<no CR LF>");
      break;
    }
    lines.push_back(SjisToUtf8(bytes.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

inline std::string Dashes(std::size_t n) { return std::string(n, '-'); }
inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// A show as after "データの初期化"; the tables are far too large for the stack.
inline std::unique_ptr<ShowData> NewShow() { return std::make_unique<ShowData>(); }

}  // namespace qzt
