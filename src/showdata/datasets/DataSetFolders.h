#pragma once
// Saved data sets: each one a folder under a base folder ("DATA/" in the program folder by
// default) holding a copy of the whole family of data-set files (MRVQDAT.* and the data-set
// INI). Saving copies the program folder's files into such a folder, loading copies them
// back. Both copies are staged: every file is written in full under a temporary name in the
// target folder first, and the old files are replaced only once all of them are complete,
// so a copy that fails or is interrupted leaves the target as it was.
#include <string>
#include <string_view>
#include <vector>

#include "showdata/DataSetFiles.h"

namespace qzt {

inline constexpr const char* kDataSetBaseName = "DATA";

// programFolder + "DATA/".
std::string DefaultDataSetBase(const std::string& programFolder);

// A folder name the operator typed may only name a folder directly inside the base folder:
// not empty, not "." or "..", no '/' or '\\' (so no absolute path either), no control byte.
bool IsPlainFolderName(std::string_view name);

// The sub-folders of `base` in the order the file system gives them; "." and "..", files
// and symbolic links are left out. Empty when the folder cannot be read.
std::vector<std::string> ListDataSetFolders(const std::string& base);

// What the list shows of a saved set: its title and the time its ENV file was written.
struct DataSetSummary {
  bool HasEnv = false;  // folder holds MRVQDAT.ENV
  std::string Title;    // DataTitle, UTF-8 (empty when the record could not be read)
  std::string Modified;  // "YYYY/MM/DD hh:mm:ss", local time of the ENV file
};
DataSetSummary ReadDataSetSummary(const std::string& folder);

// DataTitle of folder's ENV file (UTF-8); false when it cannot be read in full.
bool ReadDataSetTitle(const std::string& folder, std::string& title);

// Deletes every entry of `folder` that is not a folder, then the folder itself. False when
// the folder could not be removed (its files may be gone by then).
bool DeleteDataSetFolder(const std::string& folder);

// True when deleting `folder` would reach the running data set: it is the program folder
// (by whatever path it is named) or a folder the program folder lies in. Also true when
// either folder cannot be examined, so that a doubt never deletes the live show.
bool HoldsRunningDataSet(const std::string& folder, const std::string& programFolder);

// The path of `file` in a saved data set's folder as the manager lists it: the folder's own
// name is a plain name, and neither the folder nor the file is a symbolic link (the file is
// a regular file). Empty when any of that does not hold.
std::string SavedDataSetFile(const std::string& folder, DataFile file);

// Copies the program folder's data set (the 11 files ENV .. LMT and INI) into `folder`.
// Returns the number of files copied (11), or 0 when any file could not be read or
// written; then `folder` holds what it held before.
int CopyDataSetTo(const std::string& programFolder, const std::string& folder);

// Copies the data set of `folder` into the program folder: ENV .. LMT, and the INI when the
// folder has one. Returns the number of files copied (10 or 11), or 0 when any of them could
// not be read or written; then the program folder's files are all as they were.
int CopyDataSetFrom(const std::string& folder, const std::string& programFolder);

// Loads the data set of `folder`: its files are read into `data` and `env` first (from a
// private copy, so the saved set itself is never written), and only when every table was
// read do they replace the program folder's files, staged as CopyDataSetFrom does. Returns
// the number of files put in place (10 or 11), or 0 when a file could not be copied or read;
// then the program folder's files are all as they were, and `data` and `env` (the caller's
// scratch copies) are to be discarded. `result` tells what the reading found.
int LoadDataSetFrom(const std::string& folder, const std::string& programFolder, ShowData& data,
                    EnvRecord& env, LoadAllResult& result);

}  // namespace qzt
