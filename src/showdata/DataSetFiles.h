#pragma once
// The data-set files: one headerless binary image per table, all named "MRVQDAT.<ext>" in
// one folder. The layouts are those of the DOS version of the system, byte for byte.
//
// Every whole-file save builds the file in memory and replaces the old one atomically
// (temporary file + rename): a save that fails, or a program that dies while saving,
// leaves the previous file exactly as it was. Only the single-scene save updates the
// SCN file in place, one record at a time.
//
// `folder` is the data-set folder; a missing trailing '/' is added.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "showdata/Records.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"

namespace qzt {

// In the order the data-set manager copies them.
enum class DataFile { Env, Scn, Chs, Cue, Tpr, Shd, Evt, Pat, Atr, Lmt, Ini };
constexpr int kDataFileCount = 11;

const char* DataFileExtension(DataFile file);  // "ENV", "SCN", ...
// folder + "MRVQDAT." + extension.
std::string DataFilePath(const std::string& folder, DataFile file);
// The same name when the file exists, else an empty string.
std::string ExistingDataFilePath(const std::string& folder, DataFile file);

// Removes what crash-safe saves of this data set's files left behind when their process
// was killed between writing and renaming ("MRVQDAT.*.tmp.<pid>" of a process that no
// longer runs). Returns how many files were removed.
int RemoveLeftoverTempFiles(const std::string& folder);

// File sizes.
constexpr std::size_t kEnvFileSize = sizeof(EnvRecord);                         // 227
constexpr std::size_t kScnFileSize = sizeof(SceneRecord) * kSceneSlots;         // 1,070,000
constexpr std::size_t kChsFileSize = sizeof(ChaseRecord) * kChases;             // 84,400
constexpr std::size_t CueFileSize(int maxCues) {
  return kCuePrograms * (kLongNameWidth + sizeof(CueLine) * static_cast<std::size_t>(maxCues));
}
constexpr std::size_t kCueFileSizeCompatible = CueFileSize(kCueLinesCompatible);  // 464,328
constexpr std::size_t kCueFileSizeExtended = CueFileSize(kCueLinesMax);           // 2,320,096
constexpr std::size_t kTprFileSize = sizeof(TimeTable) * kTimeTables;           // 107,808
constexpr std::size_t kShdFileSize = sizeof(AnnualTimerEntry) * kAnnualEntries;  // 105,984
constexpr std::size_t kEvtFileSize = sizeof(EventEntry) * kEventEntries;        // 2,860
constexpr std::size_t kPatReservedBytes = 21;
constexpr std::size_t kPatFileSize = kPatReservedBytes + 2 * kChannels;         // 1,045
constexpr std::size_t kAtrFileSize = kChannels;                                 // 512
constexpr std::size_t kLmtFileSize = kChannels;                                 // 512

// Lines per program that a CUE file of this size holds: longer than the compatible size
// means 9999, anything else 2000.
int CueLinesForFileSize(std::uintmax_t size);

// --- the environment record ---

// Product version text "major.minor.patch.0" of this build.
std::string ProductVersionText();

// What loading the ENV record hands to the rest of the program.
struct EnvLoadResult {
  bool Beep = true;            // the screen's warning beep: Buzzer == 1
  LastRunParams StartParams{};  // the cue runner's start parameters, from LastRun
  bool Created = false;         // the file was missing and has been written new
  bool VersionUpdated = false;  // VersionText was rewritten with this build's version
  // Set when the file is there but cannot be read: the record keeps its defaults and the
  // file is left as it is.
  FileProblem Unreadable;
};

// What saving the ENV record takes from the cue runner and the settings.
struct EnvSaveInput {
  int16_t TopLine = 0;  // the runner's current top cue, end cue and mode
  int16_t EndLine = 0;
  int16_t RunMode = 0;
  int AreaNo = 13;      // the AreaNo setting
};

// Reads the ENV file into `env` (a short file leaves the rest of `env` as it was). When the
// file does not exist, `env` as it stands (normally its defaults) is written as a new file;
// when it exists but cannot be read, nothing is written (result.Unreadable). When
// VersionText differs from ProductVersionText() it is replaced and the file written again.
// Never fails: the result is always usable.
void LoadEnv(const std::string& folder, EnvRecord& env, EnvLoadResult& result);
// Copies the runner's top, end and mode into LastRun (the program stays) and the AreaNo
// setting into the AreaNo copy when they differ and the setting is 48 or less.
void PrepareEnvForSave(EnvRecord& env, const EnvSaveInput& input);
bool WriteEnvFile(const std::string& folder, const EnvRecord& env);
// PrepareEnvForSave, then WriteEnvFile.
bool SaveEnv(const std::string& folder, EnvRecord& env, const EnvSaveInput& input);

// --- loading ---

struct LoadAllResult {
  bool Ok = false;
  DataFile FailedFile = DataFile::Env;  // the first file that failed, when !Ok
  std::string FailedPath;               // its full name, when !Ok
  // Why it failed when it is missing or there but unreadable; Kind::None for a short file.
  FileProblem FailedProblem;
  EnvLoadResult Env;
};

// Loads ENV, SCN, CHS, CUE, TPR, SHD, PAT, ATR, LMT, EVT in this order; the first step that
// fails ends the load (later tables keep their contents). A missing ENV file is recreated.
bool LoadAll(const std::string& folder, ShowData& data, EnvRecord& env, LoadAllResult& result);

// Every table after the ENV record, in load order; the first step that fails ends the load
// and is named in `failedFile`.
bool LoadTables(const std::string& folder, ShowData& data, DataFile& failedFile);
// The single steps of LoadAll.
bool LoadScenes(const std::string& folder, ShowData& data);       // all 2000 records in full
bool LoadChases(const std::string& folder, ShowData& data);       // must open; short file kept
bool LoadCues(const std::string& folder, ShowData& data);         // sets MaxCues and Extended
bool LoadTimeTables(const std::string& folder, ShowData& data);   // must open
bool LoadAnnualTimer(const std::string& folder, ShowData& data);  // must open
bool LoadPatch(const std::string& folder, ShowData& data);        // stored and effective patch
bool LoadAttributesAndLimits(const std::string& folder, ShowData& data);  // ATR then LMT
bool LoadAttributes(const std::string& folder, ShowData& data);   // ATR alone, must open
bool LoadLimits(const std::string& folder, ShowData& data);       // LMT alone, must open
bool LoadEvents(const std::string& folder, ShowData& data);       // must open

// --- saving (whole files, atomic; false leaves the old file untouched) ---

bool SaveScenes(const std::string& folder, const ShowData& data);
bool SaveChases(const std::string& folder, const ShowData& data);
bool SaveCues(const std::string& folder, const ShowData& data);  // MaxCues lines per program
bool SaveTimeTables(const std::string& folder, const ShowData& data);
bool SaveAnnualTimer(const std::string& folder, const ShowData& data);
bool SaveEvents(const std::string& folder, const ShowData& data);
bool SavePatch(const std::string& folder, const ShowData& data);  // the stored patch
bool SaveAttributesAndLimits(const std::string& folder, const ShowData& data);  // ATR and LMT
bool SaveAttributes(const std::string& folder, const ShowData& data);  // ATR alone
bool SaveLimits(const std::string& folder, const ShowData& data);      // LMT alone
// Every table and the ENV record: SCN, CHS, CUE, TPR, SHD, EVT, PAT, ATR, LMT, ENV. Tries
// them all; false when any failed, `failed` (optional) names the first.
bool SaveAllTables(const std::string& folder, const ShowData& data, EnvRecord& env,
                   const EnvSaveInput& envInput, DataFile* failed = nullptr);

// Rewrites one scene record in place at slot * 535 in the existing SCN file. False for a
// slot outside 0..1999, a missing file, or a write that did not complete.
bool SaveSceneSlot(const std::string& folder, const ShowData& data, int slot);

// --- cue capacity ---

inline constexpr const char* kAskExtendCues = "最大キューを9999に拡張しますか?";
inline constexpr const char* kExtendCuesDone = "キュー拡張が完了しました";
inline constexpr const char* kAskReduceCues = "最大キューを2000に縮小しますか?";
inline constexpr const char* kAskReduceCuesLongPrograms =
    "2000キュー以上のプログラムがありますが縮小しますか?";
inline constexpr const char* kReduceCuesDone = "キュー縮小が完了しました";

// True when any of the 8 programs has more than 2000 lines (the second question).
bool AnyCueProgramOverCompatibleSize(const ShowData& data);
// A capacity change in two steps, for callers that hold the engine lock only for the copy:
// the CUE file as it is with `maxCues` (kCueLinesMax or kCueLinesCompatible) lines per
// program, and, once that is written, MaxCues and Extended for it.
std::string CueFileImageWithCapacity(const ShowData& data, int maxCues);
void SetCueCapacityInMemory(ShowData& data, int maxCues);
// MaxCues 9999, Extended 1, CUE written. On a failed save the capacity is put back.
bool ExtendCueCapacity(const std::string& folder, ShowData& data);
// MaxCues 2000, Extended 0, CUE written (lines past 2000 drop out of the file and no
// longer count). On a failed save the capacity is put back.
bool ReduceCueCapacity(const std::string& folder, ShowData& data);

// --- importing one program from another data set ---

inline constexpr const char* kImportSizeMismatch = "データサイズが一致しません";

enum class CueImportResult { Ok, OpenFailed, SizeMismatch, ReadFailed, BadProgram };

// Reads the lines of program `sourceProgram` (0..7) of the CUE file `cueFilePath` into the
// cue line array `targetProgram` (0..8; the name is not taken). The file's size class must
// match the current Extended (else SizeMismatch, shown as kImportSizeMismatch). Nothing
// changes unless all MaxCues lines were read.
CueImportResult ImportCueProgram(const std::string& cueFilePath, int sourceProgram,
                                 ShowData& data, int targetProgram);

// --- initialisation ---

// "データの初期化": resets, in this order, SCN, CHS, CUE, TPR, SHD, PAT, ATR, LMT, EVT, then
// DataTitle "no name" and the ENV record, and saves them as one set: every file is written
// in full under a temporary name first, and the old files are replaced only once all ten
// are complete, so that a failed or interrupted initialisation leaves the old data set as
// it was. Then the settings are saved through `saveSettings` (may be empty). The tables in
// memory are reset in any case; false when any step failed, `failed` (optional) names the
// first failed file (DataFile::Ini for the settings).
bool InitialiseAll(const std::string& folder, ShowData& data, EnvRecord& env,
                   const EnvSaveInput& envInput, const std::function<bool()>& saveSettings,
                   DataFile* failed = nullptr);
// The tables and the ENV record as they are in memory, saved as one set in the same way as
// InitialiseAll saves them (all ten complete under temporary names before any old file is
// replaced), then the settings through `saveSettings` (may be empty).
bool SaveAsOneSet(const std::string& folder, const ShowData& data, EnvRecord& env,
                  const EnvSaveInput& envInput, const std::function<bool()>& saveSettings,
                  DataFile* failed = nullptr);
// All 8 cue programs and their names, then CUE saved.
bool InitialiseAllCuePrograms(const std::string& folder, ShowData& data);
// One cue program (0..7) and its name, then CUE saved. False for another index.
bool InitialiseCueProgram(const std::string& folder, ShowData& data, int program);

}  // namespace qzt
