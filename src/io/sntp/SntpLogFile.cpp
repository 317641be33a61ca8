#include "io/sntp/SntpLogFile.h"

#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr const char* kLineEnd = "\r\n";

}  // namespace

std::optional<std::vector<std::string>> ReadSntpLogFile(const std::string& path, bool* complete) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  if (complete) *complete = bytes->empty() || bytes->back() == '\n';
  const std::string text = SjisToUtf8(*bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool AppendSntpLogLine(const std::string& path, const std::string& line) {
  return AppendFileSynced(path, Utf8ToSjis(line + kLineEnd));
}

bool WriteSntpLogFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kLineEnd;
  return WriteFileAtomic(path, Utf8ToSjis(text));
}

}  // namespace qzt
