#pragma once
// The registered sound files and DMX recordings: the files of a sub-folder of the program
// folder whose names a cue line can hold.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

inline constexpr const char* kSoundFolder = "SOUND";
inline constexpr const char* kDmxHdrFolder = "DMXHDR";

// A cue line holds a file name of at most 16 bytes in Shift-JIS.
constexpr std::size_t kCueFileNameBytes = 16;

// True when the name has a Shift-JIS form (every character converts and back) of at most
// 16 bytes. A name without that form could be listed but never be named by a cue.
bool FitsCueFileName(std::string_view utf8Name);

// True when the name's extension, in upper case, is one of `upperExtensions` (".WAV").
bool HasExtension(std::string_view name, std::initializer_list<std::string_view> upperExtensions);

// The regular files of programFolder + subfolder that have one of the extensions and fit a
// cue line, in the order the file system returns them. With `createFolder`, a missing
// folder is created first; a folder that is missing or cannot be read gives an empty list.
std::vector<std::string> ScanFileList(const std::string& programFolder, std::string_view subfolder,
                                      std::initializer_list<std::string_view> upperExtensions,
                                      bool createFolder);

}  // namespace qzt
