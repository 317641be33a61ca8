#include "showdata/ProgramFolder.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "util/FileIo.h"

namespace qzt {
namespace {

constexpr std::string_view kFolderOption = "--folder";

std::string GivenFolder(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == kFolderOption && i + 1 < argc && argv[i + 1]) return argv[i + 1];
    if (arg.size() > kFolderOption.size() + 1 && arg.starts_with(kFolderOption) &&
        arg[kFolderOption.size()] == '=') {
      return std::string(arg.substr(kFolderOption.size() + 1));
    }
  }
  return {};
}

std::string ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

}  // namespace

std::string FindProgramFolder(int argc, const char* const* argv) {
  std::error_code ec;
  std::filesystem::path folder = GivenFolder(argc, argv);
  if (folder.empty()) folder = ExecutableFolder();
  if (folder.empty()) folder = std::filesystem::current_path(ec);
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) absolute = folder;
  return WithTrailingSeparator(absolute.lexically_normal().string());
}

}  // namespace qzt
