/*
 * Moves the show data between memory and the data files of one folder, which share a base name and
 * differ by extension. Loading reads the ENV record first and then the tables in a fixed order,
 * stopping at the first table that fails. Saving builds a whole file image in memory and replaces
 * the file with it, except that a single scene can be written in place. SaveAsOneSet stages the
 * tables and the ENV record together and commits them only when all could be staged. The cue file
 * has two possible sizes, and its size on disk decides the cue capacity in memory.
 */
#include "showdata/DataSetFiles.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "showdata/DataSetRawFile.h"
#include "util/FileIo.h"
#include "util/StagedFiles.h"
#include "util/ShiftJis.h"

#ifndef QZT_VERSION_MAJOR
#define QZT_VERSION_MAJOR 0
#endif
#ifndef QZT_VERSION_MINOR
#define QZT_VERSION_MINOR 0
#endif
#ifndef QZT_VERSION_PATCH
#define QZT_VERSION_PATCH 0
#endif

namespace qzt {
namespace {

constexpr const char* kBaseName = "MRVQDAT";
// Indexed by the numeric value of DataFile, so the order here has to follow that enum.
constexpr const char* kExtensions[kDataFileCount] = {"ENV", "SCN", "CHS", "CUE", "TPR", "SHD",
                                                    "EVT", "PAT", "ATR", "LMT", "INI"};

std::string_view Bytes(const void* p, std::size_t size) {
  return std::string_view(static_cast<const char*>(p), size);
}

// For files where a short read is a failure. The bytes go straight into dst, so its contents may
// be partly replaced even when this returns false.
bool ReadFull(const std::string& path, void* dst, std::size_t size) {
  DataSetRawFile f(path, DataSetRawFile::Mode::Read);
  return f.IsOpen() && f.Read(dst, size) == size;
}

// Tables whose short files are not detected: the step succeeds when the file opens, and
// whatever bytes are missing keep their previous contents.
bool ReadWhatIsThere(const std::string& path, void* dst, std::size_t size) {
  DataSetRawFile f(path, DataSetRawFile::Mode::Read);
  if (!f.IsOpen()) return false;
  f.Read(dst, size);
  return true;
}

// The field may use its full width with no terminating zero, so the length is counted up to
// kNameWidth instead of relying on a C string.
bool VersionTextIs(const EnvRecord& env, const std::string& sjis) {
  std::size_t len = 0;
  while (len < kNameWidth && env.VersionText[len] != '\0') ++len;
  return std::string_view(env.VersionText, len) == sjis;
}

// Records the first failure of a sequence of steps that all run.
class StepLog {
 public:
  explicit StepLog(DataFile* failed) : failed_(failed) {}
  // Only the first failure writes to failed_, which may be null; later ones leave it alone. With
  // no failure the caller's variable keeps its old value.
  void Note(bool ok, DataFile file) {
    if (ok) return;
    if (ok_ && failed_) *failed_ = file;
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  DataFile* failed_;
  bool ok_ = true;
};

// Every capacity other than kCueLinesMax is treated as the compatible one, so a file has one of
// just two sizes.
int CueFileLines(int maxCues) {
  return maxCues == kCueLinesMax ? kCueLinesMax : kCueLinesCompatible;
}

// Each program is one block: its name, then its first lines up to the given count. CueFileSize
// must agree with this layout, since the copies go through a bare pointer with no bounds check.
std::string CueFileImageForLines(const ShowData& data, int lines) {
  const std::size_t lineBytes = sizeof(CueLine) * static_cast<std::size_t>(lines);
  std::string image(CueFileSize(lines), '\0');
  char* out = image.data();
  for (int p = 0; p < kCuePrograms; ++p) {
    std::memcpy(out, data.Cues.CueProgramName[p], kLongNameWidth);
    out += kLongNameWidth;
    std::memcpy(out, data.Cues.Lines[p], lineBytes);
    out += lineBytes;
  }
  return image;
}

std::string CueFileImage(const ShowData& data) {
  return CueFileImageForLines(data, CueFileLines(data.Cues.MaxCues));
}

// Writes the Stored patch, not the Effective one. After the 21 reserved bytes each channel takes
// two, so channel index 0 is at offset 21 and index 1 at 23.
std::string PatchFileImage(const ShowData& data) {
  std::string image(kPatFileSize, '\0');  // the 21 reserved bytes are written as zeros
  auto* bytes = reinterpret_cast<uint8_t*>(image.data());
  for (int i = 0; i < kChannels; ++i) {
    SetParamU16(bytes + kPatReservedBytes + 2 * static_cast<std::size_t>(i),
                static_cast<uint16_t>(data.Patch.Stored[i]));
  }
  return image;
}

// The capacity in memory has to change before the save, because SaveCues takes the file size from
// MaxCues. The cue lines themselves are not changed, so undoing a failed save only needs the two
// old values.
bool SetCueCapacity(const std::string& folder, ShowData& data, int maxCues) {
  const int oldMax = data.Cues.MaxCues;
  const uint8_t oldExtended = data.Cues.Extended;
  SetCueCapacityInMemory(data, maxCues);
  if (SaveCues(folder, data)) return true;
  // The file still has the old capacity: keep memory in step with it.
  data.Cues.MaxCues = oldMax;
  data.Cues.Extended = oldExtended;
  return false;
}

}  // namespace

// --- names ---

const char* DataFileExtension(DataFile file) {
  // A value outside the table gives an empty text instead of reading past the array.
  int i = static_cast<int>(file);
  return (i >= 0 && i < kDataFileCount) ? kExtensions[i] : "";
}

// For the ENV file the name is "MRVQDAT.ENV", placed in the folder whether or not the folder was
// given with a trailing separator.
std::string DataFilePath(const std::string& folder, DataFile file) {
  return WithTrailingSeparator(folder) + kBaseName + "." + DataFileExtension(file);
}

// The prefix includes the dot, which limits the search to names that begin with "MRVQDAT.".
int RemoveLeftoverTempFiles(const std::string& folder) {
  return RemoveStaleTempFiles(folder, std::string(kBaseName) + ".");
}

// An empty result means that the file does not exist.
std::string ExistingDataFilePath(const std::string& folder, DataFile file) {
  std::string path = DataFilePath(folder, file);
  return FileExists(path) ? path : std::string();
}

// A file of exactly the compatible size, or a shorter one, counts as compatible. A single byte
// more selects the large layout, and LoadCues then fails unless all of its lines are present.
int CueLinesForFileSize(std::uintmax_t size) {
  return size > kCueFileSizeCompatible ? kCueLinesMax : kCueLinesCompatible;
}

// --- environment record ---

std::string ProductVersionText() {
  char text[64];
  std::snprintf(text, sizeof(text), "%u.%u.%u.0", static_cast<unsigned>(QZT_VERSION_MAJOR),
                static_cast<unsigned>(QZT_VERSION_MINOR), static_cast<unsigned>(QZT_VERSION_PATCH));
  return text;
}

// Fills env from the file and reports what happened in result, with no overall success value. A
// missing file is created from the contents env already has, so the caller must pass a record with
// usable defaults.
void LoadEnv(const std::string& folder, EnvRecord& env, EnvLoadResult& result) {
  result = EnvLoadResult{};
  {
    // The block closes the reader before the version update below may replace the same file.
    DataSetRawFile f(DataFilePath(folder, DataFile::Env), DataSetRawFile::Mode::Read);
    if (f.IsOpen()) {
      // If the file is shorter than the record, the fields beyond its end keep the values env had
      // before.
      f.Read(&env, sizeof(env));
    } else if (f.Problem().IsMissing()) {
      result.Created = WriteEnvFile(folder, env);
    } else {
      result.Unreadable = f.Problem();
    }
  }
  // Only the value 1 turns the beep on; any other stored value leaves it off.
  result.Beep = env.Buzzer == 1;
  result.StartParams = env.LastRun;
  std::string version = ProductVersionText();
  // The field is stored in Shift-JIS, so the current version is converted before the comparison.
  if (!VersionTextIs(env, Utf8ToSjis(version))) {
    WriteSjisField(env.VersionText, kNameWidth, version);
    // A file that exists but could not be read is not overwritten here, because env does not hold
    // its contents. The version is then updated only in memory.
    if (!result.Unreadable.Any()) WriteEnvFile(folder, env);
    result.VersionUpdated = true;
  }
}

// Copies the run state into the record before it is written. An area number above 48 leaves the
// stored copy unchanged.
void PrepareEnvForSave(EnvRecord& env, const EnvSaveInput& input) {
  env.LastRun.TopLine = input.TopLine;
  env.LastRun.EndLine = input.EndLine;
  env.LastRun.RunMode = input.RunMode;
  if (env.AreaNoCopy != input.AreaNo && input.AreaNo <= 48) {
    env.AreaNoCopy = static_cast<int16_t>(input.AreaNo);
  }
}

// The record is written as its raw bytes, so the memory layout of EnvRecord is the file format and
// changing a field changes the file.
bool WriteEnvFile(const std::string& folder, const EnvRecord& env) {
  return WriteFileAtomic(DataFilePath(folder, DataFile::Env), Bytes(&env, sizeof(env)));
}

// The record in memory keeps the new values even when the write fails.
bool SaveEnv(const std::string& folder, EnvRecord& env, const EnvSaveInput& input) {
  PrepareEnvForSave(env, input);
  return WriteEnvFile(folder, env);
}

// --- loading ---

bool LoadScenes(const std::string& folder, ShowData& data) {
  // A short scene file is an error, unlike the tables that go through ReadWhatIsThere.
  return ReadFull(DataFilePath(folder, DataFile::Scn), data.Scenes.Slots, kScnFileSize);
}

bool LoadChases(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Chs), data.Chases.Records, kChsFileSize);
}

// The file size fixes the capacity before anything is read, because the length of each program
// block depends on it. A failure part way leaves the new capacity and the programs read so far in
// memory.
bool LoadCues(const std::string& folder, ShowData& data) {
  std::string path = DataFilePath(folder, DataFile::Cue);
  auto size = FileSize(path);
  if (!size) return false;
  DataSetRawFile f(path, DataSetRawFile::Mode::Read);
  if (!f.IsOpen()) return false;
  const int lines = CueLinesForFileSize(*size);
  data.Cues.MaxCues = lines;
  data.Cues.Extended = lines == kCueLinesMax ? 1 : 0;
  const std::size_t lineBytes = sizeof(CueLine) * static_cast<std::size_t>(lines);
  for (int p = 0; p < kCuePrograms; ++p) {
    data.ClearCueProgram(p);
    f.Read(data.Cues.CueProgramName[p], kLongNameWidth);
    // The name read above needs no check of its own: a file that ends within the name has no lines
    // left and fails here.
    if (f.Read(data.Cues.Lines[p], lineBytes) != lineBytes) return false;
  }
  return true;
}

bool LoadTimeTables(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Tpr), data.TimeTables.Tables,
                         kTprFileSize);
}

bool LoadAnnualTimer(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Shd), data.Annual.Entries, kShdFileSize);
}

// Sets both the stored and the effective patch. The reserved bytes at the start are read but not
// used.
bool LoadPatch(const std::string& folder, ShowData& data) {
  DataSetRawFile f(DataFilePath(folder, DataFile::Pat), DataSetRawFile::Mode::Read);
  if (!f.IsOpen()) return false;
  uint8_t bytes[kPatFileSize];
  std::size_t got = f.Read(bytes, sizeof(bytes));
  for (int i = 0; i < kChannels; ++i) {
    std::size_t at = kPatReservedBytes + 2 * static_cast<std::size_t>(i);
    // Only whole entries are taken. With 24 bytes read, channel index 0 ends at 23 and is used,
    // while index 1 would end at 25 and stops the loop.
    if (at + 2 > got) break;  // a short file keeps the rest of the patch
    int16_t entry = ParamI16(bytes + at);
    data.Patch.Stored[i] = entry;
    data.Patch.Effective[i] = entry;
  }
  return true;
}

bool LoadAttributes(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Atr), data.Attributes.Attr, kAtrFileSize);
}

bool LoadLimits(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Lmt), data.Attributes.Limit, kLmtFileSize);
}

// When the attributes cannot be loaded the limits are not tried.
bool LoadAttributesAndLimits(const std::string& folder, ShowData& data) {
  return LoadAttributes(folder, data) && LoadLimits(folder, data);
}

bool LoadEvents(const std::string& folder, ShowData& data) {
  return ReadWhatIsThere(DataFilePath(folder, DataFile::Evt), data.Events.Entries, kEvtFileSize);
}

// Runs the loaders in the order of the table and stops at the first failure. Tables loaded before
// it stay in memory, and failedFile is written only when something failed.
bool LoadTables(const std::string& folder, ShowData& data, DataFile& failedFile) {
  struct Step {
    DataFile file;
    bool (*load)(const std::string&, ShowData&);
  };
  static constexpr Step kSteps[] = {
      {DataFile::Scn, LoadScenes},      {DataFile::Chs, LoadChases},
      {DataFile::Cue, LoadCues},        {DataFile::Tpr, LoadTimeTables},
      {DataFile::Shd, LoadAnnualTimer}, {DataFile::Pat, LoadPatch},
      {DataFile::Atr, LoadAttributes},  {DataFile::Lmt, LoadLimits},
      {DataFile::Evt, LoadEvents},
  };
  for (const Step& step : kSteps) {
    if (!step.load(folder, data)) {
      failedFile = step.file;
      return false;
    }
  }
  return true;
}

// A problem with the ENV file does not stop the load; it is reported in result.Env. The return
// value speaks for the tables alone.
bool LoadAll(const std::string& folder, ShowData& data, EnvRecord& env, LoadAllResult& result) {
  result = LoadAllResult{};
  LoadEnv(folder, env, result.Env);
  if (!LoadTables(folder, data, result.FailedFile)) {
    result.FailedPath = DataFilePath(folder, result.FailedFile);
    // The loaders return only a bool, so the reason is looked up afterwards from the path.
    result.FailedProblem = ReadProblemOf(result.FailedPath);
    return false;
  }
  result.Ok = true;
  return true;
}

// --- saving ---

// The bytes of one table file as the data holds it now (not the ENV record, not the INI).
std::string TableFileImage(const ShowData& data, DataFile file) {
  switch (file) {
    case DataFile::Scn: return std::string(Bytes(data.Scenes.Slots, kScnFileSize));
    case DataFile::Chs: return std::string(Bytes(data.Chases.Records, kChsFileSize));
    case DataFile::Cue: return CueFileImage(data);
    case DataFile::Tpr: return std::string(Bytes(data.TimeTables.Tables, kTprFileSize));
    case DataFile::Shd: return std::string(Bytes(data.Annual.Entries, kShdFileSize));
    case DataFile::Evt: return std::string(Bytes(data.Events.Entries, kEvtFileSize));
    case DataFile::Pat: return PatchFileImage(data);
    case DataFile::Atr: return std::string(Bytes(data.Attributes.Attr, kAtrFileSize));
    case DataFile::Lmt: return std::string(Bytes(data.Attributes.Limit, kLmtFileSize));
    // These two have no table image, and an empty string is returned for them.
    case DataFile::Env:
    case DataFile::Ini: break;
  }
  return {};
}

// The file argument must name a table. For Env or Ini the image is empty, and that is what would
// be written; the ENV record goes through WriteEnvFile.
bool SaveTable(const std::string& folder, const ShowData& data, DataFile file) {
  return WriteFileAtomic(DataFilePath(folder, file), TableFileImage(data, file));
}

bool SaveScenes(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Scn);
}

bool SaveChases(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Chs);
}

bool SaveCues(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Cue);
}

bool SaveTimeTables(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Tpr);
}

bool SaveAnnualTimer(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Shd);
}

bool SaveEvents(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Evt);
}

bool SavePatch(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Pat);
}

bool SaveAttributes(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Atr);
}

bool SaveLimits(const std::string& folder, const ShowData& data) {
  return SaveTable(folder, data, DataFile::Lmt);
}

// Both saves run before the results are combined, so a failure with the attributes does not keep
// the limits from being written.
bool SaveAttributesAndLimits(const std::string& folder, const ShowData& data) {
  bool attr = SaveAttributes(folder, data);
  bool limits = SaveLimits(folder, data);
  return attr && limits;
}

// Each file is written on its own and a failure does not stop the rest, so the folder may end up
// with a mix of new and old files. SaveAsOneSet is the variant that commits them together.
bool SaveAllTables(const std::string& folder, const ShowData& data, EnvRecord& env,
                   const EnvSaveInput& envInput, DataFile* failed) {
  StepLog log(failed);
  log.Note(SaveScenes(folder, data), DataFile::Scn);
  log.Note(SaveChases(folder, data), DataFile::Chs);
  log.Note(SaveCues(folder, data), DataFile::Cue);
  log.Note(SaveTimeTables(folder, data), DataFile::Tpr);
  log.Note(SaveAnnualTimer(folder, data), DataFile::Shd);
  log.Note(SaveEvents(folder, data), DataFile::Evt);
  log.Note(SavePatch(folder, data), DataFile::Pat);
  log.Note(SaveAttributes(folder, data), DataFile::Atr);
  log.Note(SaveLimits(folder, data), DataFile::Lmt);
  log.Note(SaveEnv(folder, env, envInput), DataFile::Env);
  return log.ok();
}

// Writes one record in place at slot times the record size, so slot 2 starts after two records.
// The other scenes in the file are neither read nor rewritten.
bool SaveSceneSlot(const std::string& folder, const ShowData& data, int slot) {
  if (slot < 0 || slot >= kSceneSlots) return false;
  DataSetRawFile f(DataFilePath(folder, DataFile::Scn), DataSetRawFile::Mode::Update);
  return f.WriteAt(&data.Scenes.Slots[slot], sizeof(SceneRecord),
                   sizeof(SceneRecord) * static_cast<std::size_t>(slot));
}

// --- cue capacity ---

bool AnyCueProgramOverCompatibleSize(const ShowData& data) {
  // A program of exactly kCueLinesCompatible lines still fits and does not count.
  for (int p = 0; p < kCuePrograms; ++p) {
    if (data.CueProgramSize(p) > kCueLinesCompatible) return true;
  }
  return false;
}

// Gives the cue file as it would be at another capacity without changing MaxCues in the data.
std::string CueFileImageWithCapacity(const ShowData& data, int maxCues) {
  return CueFileImageForLines(data, CueFileLines(maxCues));
}

// MaxCues and Extended describe the same choice and have to change together; ImportCueProgram
// relies on Extended matching the capacity.
void SetCueCapacityInMemory(ShowData& data, int maxCues) {
  data.Cues.MaxCues = maxCues;
  data.Cues.Extended = maxCues == kCueLinesMax ? 1 : 0;
}

bool ExtendCueCapacity(const std::string& folder, ShowData& data) {
  return SetCueCapacity(folder, data, kCueLinesMax);
}

// Lines beyond the compatible count are left out of the file, and nothing here checks whether they
// are in use. AnyCueProgramOverCompatibleSize answers that beforehand.
bool ReduceCueCapacity(const std::string& folder, ShowData& data) {
  return SetCueCapacity(folder, data, kCueLinesCompatible);
}

// --- import ---

CueImportResult ImportCueProgram(const std::string& cueFilePath, int sourceProgram,
                                 ShowData& data, int targetProgram) {
  // The target may be any of the kCueLineArrays line arrays, while the source must be one of the
  // programs stored in a file.
  if (sourceProgram < 0 || sourceProgram >= kCuePrograms || targetProgram < 0 ||
      targetProgram >= kCueLineArrays) {
    return CueImportResult::BadProgram;
  }
  auto size = FileSize(cueFilePath);
  if (!size) return CueImportResult::OpenFailed;
  const int lines = CueLinesForFileSize(*size);
  // Both sides must have the same capacity, since whole blocks of lines are copied without
  // converting between the two sizes.
  if ((lines == kCueLinesMax) != (data.Cues.Extended != 0)) return CueImportResult::SizeMismatch;
  DataSetRawFile f(cueFilePath, DataSetRawFile::Mode::Read);
  if (!f.IsOpen()) return CueImportResult::OpenFailed;
  const std::size_t lineBytes = sizeof(CueLine) * static_cast<std::size_t>(lines);
  // Skips the full blocks before the source program and then its own name. For program 2 that is
  // two blocks plus one name, so only lines are imported and the target keeps its name.
  const std::size_t offset =
      (kLongNameWidth + lineBytes) * static_cast<std::size_t>(sourceProgram) + kLongNameWidth;
  // Reading into a buffer first leaves the target program untouched when the file turns out to be
  // short.
  std::vector<CueLine> read(static_cast<std::size_t>(lines));
  if (f.ReadAt(read.data(), lineBytes, offset) != lineBytes) return CueImportResult::ReadFailed;
  std::memcpy(data.Cues.Lines[targetProgram], read.data(), lineBytes);
  return CueImportResult::Ok;
}

// --- initialisation ---

bool SaveAsOneSet(const std::string& folder, const ShowData& data, EnvRecord& env,
                  const EnvSaveInput& envInput, const std::function<bool()>& saveSettings,
                  DataFile* failed) {
  StepLog log(failed);
  StagedFiles set;
  std::vector<DataFile> order;
  // Files enter order only when the set accepted them, so both lists run in step and the index
  // that Commit reports on failure finds the right file.
  auto stage = [&](DataFile file, std::string_view image) {
    bool ok = set.Add(DataFilePath(folder, file), image);
    if (ok) order.push_back(file);
    log.Note(ok, file);
  };
  for (DataFile file : {DataFile::Scn, DataFile::Chs, DataFile::Cue, DataFile::Tpr, DataFile::Shd,
                        DataFile::Pat, DataFile::Atr, DataFile::Lmt, DataFile::Evt})
    stage(file, TableFileImage(data, file));
  PrepareEnvForSave(env, envInput);
  stage(DataFile::Env, Bytes(&env, sizeof(env)));
  // One file that could not be staged prevents the commit of the whole set.
  if (log.ok()) {
    std::size_t index = 0;
    if (!set.Commit(&index)) log.Note(false, order[index]);
  }
  // The settings are not part of the staged set. They are saved even after a failure above, which
  // then remains the one reported; an empty function skips the step.
  if (saveSettings) log.Note(saveSettings(), DataFile::Ini);
  return log.ok();
}

bool InitialiseAll(const std::string& folder, ShowData& data, EnvRecord& env,
                   const EnvSaveInput& envInput, const std::function<bool()>& saveSettings,
                   DataFile* failed) {
  // Memory is reset before anything is saved, so a failed save does not bring the old data back.
  // Of the ENV record only the title is reset here; the run state comes from envInput.
  data.ResetScenes();
  data.ResetChases();
  data.ResetCuePrograms();
  data.ResetTimeTables();
  data.ResetAnnualTimer();
  data.ResetPatch();
  data.ResetAttributesAndLimits();
  data.ResetEvents();
  WriteSjisField(env.DataTitle, kNameWidth, "no name");
  return SaveAsOneSet(folder, data, env, envInput, saveSettings, failed);
}

bool InitialiseAllCuePrograms(const std::string& folder, ShowData& data) {
  data.ResetCuePrograms();
  return SaveCues(folder, data);
}

// Resets one program, but the save rewrites the whole cue file, including unsaved changes in the
// other programs.
bool InitialiseCueProgram(const std::string& folder, ShowData& data, int program) {
  if (program < 0 || program >= kCuePrograms) return false;
  data.ResetCueProgram(program);
  return SaveCues(folder, data);
}

}  // namespace qzt
