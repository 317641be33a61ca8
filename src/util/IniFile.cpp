#include "util/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
  auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The value part of a "key=value" line: blanks around it removed, and one pair of
// matching quotes around the whole value removed, as the classic INI reader does.
std::string ValueOf(std::string_view text) {
  auto eq = text.find('=');
  std::string_view v = Trim(text.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Integer text as the classic INI integer read accepts it.
bool ParseIniInteger(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  unsigned long long magnitude = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  long long value;
  if (base == 16) {
    // Hexadecimal gives the 32-bit pattern: "0xFFFFFFFF" is -1.
    value = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  } else {
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
    value = static_cast<long long>(magnitude);
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) { RefreshIfChanged(); }

const std::string& IniFile::Path() const { return path_; }

FileProblem IniFile::Problem() const {
  RefreshIfChanged();
  return problem_;
}

IniFile::DiskState IniFile::StatFile() const {
  DiskState s;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    // Only a name that is not there is a missing file; anything else is read and refused.
    s.exists = errno != ENOENT;
    return s;
  }
  s.exists = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}

void IniFile::RefreshIfChanged(bool force) const {
  DiskState now = StatFile();
  if (now == known_ && !force) return;
  known_ = now;
  lines_.clear();
  problem_ = FileProblem{};
  if (!now.exists) return;
  auto data = ReadWholeFile(path_, &problem_);
  if (data) Parse(SjisToUtf8(*data));
}

void IniFile::Parse(std::string_view utf8) const {
  std::string current;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto end = utf8.find('\n', pos);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view raw = utf8.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = end + 1;

    Line line;
    line.text = std::string(raw);
    std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      auto close = t.find(']');
      if (close != std::string_view::npos) {
        line.isSection = true;
        line.section = std::string(Trim(t.substr(1, close - 1)));
      }
    } else if (!t.empty() && t.front() != ';') {
      auto eq = t.find('=');
      if (eq != std::string_view::npos) line.key = std::string(Trim(t.substr(0, eq)));
    }
    lines_.push_back(std::move(line));
  }
}

int IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].isSection && SameName(lines_[i].section, section)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::FindKey(int header, std::string_view key) const {
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (lines_[i].isSection) break;
    if (!lines_[i].key.empty() && SameName(lines_[i].key, key)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::SectionInsertPoint(int header) const {
  int point = header + 1;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    if (lines_[i].isSection) break;
    if (!Trim(lines_[i].text).empty()) point = static_cast<int>(i) + 1;
  }
  return point;
}

const IniFile::Line* IniFile::FindValueLine(std::string_view section, std::string_view key) const {
  RefreshIfChanged();
  int header = FindSection(section);
  if (header < 0) return nullptr;
  int at = FindKey(header, key);
  return at < 0 ? nullptr : &lines_[static_cast<std::size_t>(at)];
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const Line* line = FindValueLine(section, key);
  return line ? ValueOf(line->text) : std::string(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const Line* line = FindValueLine(section, key);
  if (!line) return def;
  int value;
  return ParseIniInteger(ValueOf(line->text), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view s = Trim(section), k = Trim(key);
  if (s.empty() || k.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value) || s.find(']') != std::string_view::npos ||
      k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';') {
    return false;
  }
  RefreshIfChanged();
  if (problem_.IsUnreadable()) return false;  // never write over what could not be read
  int header = FindSection(s);
  if (header < 0) {
    Line head;
    head.isSection = true;
    head.section = std::string(s);
    head.text = "[" + head.section + "]";
    lines_.push_back(std::move(head));
    header = static_cast<int>(lines_.size()) - 1;
  }
  int at = FindKey(header, k);
  if (at >= 0) {
    // The stored spelling of the key stays; only the value changes.
    Line& line = lines_[static_cast<std::size_t>(at)];
    line.text = line.key + "=" + std::string(value);
  } else {
    Line line;
    line.key = std::string(k);
    line.text = line.key + "=" + std::string(value);
    lines_.insert(lines_.begin() + SectionInsertPoint(header), std::move(line));
  }
  return Flush();
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
  RefreshIfChanged();
  return FindSection(section) >= 0;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindValueLine(section, key) != nullptr;
}

bool IniFile::Flush() {
  RefreshIfChanged();
  if (problem_.IsUnreadable()) return false;
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += "\r\n";
  }
  if (!WriteFileAtomic(path_, Utf8ToSjis(text))) {
    // A write that did not happen must not linger in memory either.
    RefreshIfChanged(true);
    return false;
  }
  // What is in memory is now the file; an unchanged stat on the next call means no reload.
  known_ = StatFile();
  return true;
}

}  // namespace qzt
