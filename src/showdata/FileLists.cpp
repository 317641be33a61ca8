#include "showdata/FileLists.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/ShiftJis.h"

namespace qzt {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool FitsCueFileName(std::string_view utf8Name) {
  std::string sjis = Utf8ToSjis(utf8Name);
  return !sjis.empty() && sjis.size() <= kCueFileNameBytes && SjisToUtf8(sjis) == utf8Name;
}

bool HasExtension(std::string_view name, std::initializer_list<std::string_view> upperExtensions) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext;
  for (char c : name.substr(dot)) ext.push_back(AsciiUpper(c));
  for (std::string_view wanted : upperExtensions) {
    if (ext == wanted) return true;
  }
  return false;
}

std::vector<std::string> ScanFileList(const std::string& programFolder, std::string_view subfolder,
                                      std::initializer_list<std::string_view> upperExtensions,
                                      bool createFolder) {
  std::vector<std::string> names;
  std::string folder = programFolder + std::string(subfolder);
  if (createFolder && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!HasExtension(name, upperExtensions) || !FitsCueFileName(name)) continue;
    if (!IsRegularFile(folder + "/" + std::string(name))) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace qzt
