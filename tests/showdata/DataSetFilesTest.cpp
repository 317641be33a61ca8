/*
 * Saves, loads and initialises show data in temporary folders and compares the resulting files
 * byte by byte. A test typically changes ShowData or an EnvRecord in memory, saves it, then either
 * reads the raw bytes back or loads them into a second ShowData. Offsets and sizes are mostly
 * written out as numbers, so a change in a record's layout fails here even if saving and loading
 * still agree with each other. Failures are provoked with missing, short or unreadable files, and
 * with a folder that blocks the temporary file of a save. Such damage has to come after the first
 * save, which creates the files.
 */
#include "showdata/DataSetFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "GuardedFifo.h"
#include "OrdinaryFileAccess.h"
#include "TempFolder.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// A file that cannot be read gives the same empty string as an empty file, so a comparison of two
// reads proves something only if one side is known to have bytes.
std::string Read(const std::string& path) { return ReadWholeFile(path).value_or(""); }

// ASSERT_TRUE returns from the function it stands in, so this helper must return void; on failure
// the calling test is marked failed but goes on.
void Write(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomic(path, bytes));
}

// The low byte comes first: bytes 34 12 give 0x1234. The casts through uint8_t keep a byte of 0x80
// or more from being sign-extended into the high half.
uint16_t U16At(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
// The low word comes first as well, so bytes 04 03 02 01 give 0x01020304.
uint32_t U32At(const std::string& b, std::size_t at) {
  return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16);
}

// The caller owns the generator, so successive calls continue one sequence and a fixed seed gives
// the same bytes on each run. The cast keeps the low eight bits of a number.
std::string RandomBytes(std::size_t n, std::mt19937& rng) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

EnvRecord DefaultEnv() {
  EnvRecord env;
  SetEnvRecordDefaults(env);
  return env;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own folder, default
// tables and a default ENV record, and no file exists until it saves one.
class DataSetFilesTest : public ::testing::Test {
 protected:
  std::string Path(DataFile f) const { return DataFilePath(dir.path(), f); }
  // A complete data set of initialised tables.
  void SaveFreshDataSet() {
    // This local record hides the fixture's `env`: the ENV file gets defaults whatever a test has
    // put into the member. The tables, in contrast, are taken from `data` with the changes made so
    // far.
    EnvRecord env = DefaultEnv();
    ASSERT_TRUE(SaveAllTables(dir.path(), *data, env, EnvSaveInput{}));
  }

  TempFolder dir;
  // Kept on the heap because of its size: the 2000 scene slots of 535 bytes alone take more than a
  // megabyte.
  std::unique_ptr<ShowData> data = std::make_unique<ShowData>();
  EnvRecord env = DefaultEnv();
};

TEST_F(DataSetFilesTest, FileNames) {
  EXPECT_EQ(DataFilePath("/show/data", DataFile::Env), "/show/data/MRVQDAT.ENV");
  // A folder given with a trailing slash must not lead to a double slash.
  EXPECT_EQ(DataFilePath("/show/data/", DataFile::Lmt), "/show/data/MRVQDAT.LMT");
  EXPECT_EQ(DataFilePath("/x", DataFile::Ini), "/x/MRVQDAT.INI");
  // The order of the DataFile values matters beyond this test: other loops here run from 0 up to
  // Ini and rely on Ini being last. The list needs a name for each value up to kDataFileCount.
  const char* order[] = {"ENV", "SCN", "CHS", "CUE", "TPR", "SHD",
                         "EVT", "PAT", "ATR", "LMT", "INI"};
  for (int i = 0; i < kDataFileCount; ++i) {
    EXPECT_STREQ(DataFileExtension(static_cast<DataFile>(i)), order[i]);
  }
  // ExistingDataFilePath answers with an empty string until the file is there, whereas
  // DataFilePath builds the name without that condition.
  EXPECT_EQ(ExistingDataFilePath(dir.path(), DataFile::Pat), "");
  SaveFreshDataSet();
  EXPECT_EQ(ExistingDataFilePath(dir.path(), DataFile::Pat), dir.Path("MRVQDAT.PAT"));
}

TEST_F(DataSetFilesTest, EveryFileHasItsSize) {
  SaveFreshDataSet();
  // The sizes are record counts times record lengths: SCN 2000 x 535, CHS 200 x 422, CUE 8 x (41 +
  // 2000 x 29), TPR 32 x (41 + 128 x 26), SHD 256 x 414 and EVT 130 x 22. PAT is a 21-byte head
  // and 512 two-byte values.
  struct {
    DataFile file;
    std::uintmax_t size;
  } sizes[] = {{DataFile::Env, 227},    {DataFile::Scn, 1070000}, {DataFile::Chs, 84400},
               {DataFile::Cue, 464328}, {DataFile::Tpr, 107808},  {DataFile::Shd, 105984},
               {DataFile::Evt, 2860},   {DataFile::Pat, 1045},    {DataFile::Atr, 512},
               {DataFile::Lmt, 512}};
  for (auto& s : sizes) EXPECT_EQ(FileSize(Path(s.file)).value_or(0), s.size) << DataFileExtension(s.file);
  // MaxCues and Extended are changed together. The file then holds 8 x (41 + 9999 x 29) = 2320096
  // bytes.
  data->Cues.MaxCues = 9999;
  data->Cues.Extended = 1;
  ASSERT_TRUE(SaveCues(dir.path(), *data));
  EXPECT_EQ(FileSize(Path(DataFile::Cue)).value_or(0), 2320096u);
}

// The values are chosen so that their bytes differ, as in 0x01020304, which makes a wrong byte
// order show as well as a wrong offset. First and last array elements are set to pin down both
// ends of a field.
TEST_F(DataSetFilesTest, FieldsLieAtTheirOffsets) {
  SceneRecord& s = data->Scenes.Slots[3];
  s.Number = 0x1234;
  std::strcpy(s.Name, "AB");
  s.Levels[0] = 0x11;
  s.Levels[511] = 0x22;
  ChaseRecord& c = data->Chases.Records[2];
  std::strcpy(c.Name, "CH");
  c.StepCount = 2;
  c.Steps[0] = 0x0102;
  c.Steps[1] = 1999;
  CueLine& l = data->Cues.Lines[1][4];
  l.Type = CueTypeScene;
  l.CueNo = 0x01020304;
  l.StartTime = 0x0A0B0C0D;
  l.PartMask = 0x0101;
  l.Param[16] = 0xEE;
  std::strcpy(data->Cues.CueProgramName[1], "PROG2");
  TimeTableEntry& t = data->TimeTables.Tables[1].Entries[2];
  t.Kind = 0x0505;
  t.Time = 0x01020304;
  t.Program = 7;
  t.Contacts[7] = 4;
  AnnualTimerEntry& a = data->Annual.Entries[1];
  a.FirstDate = PackDate(2026, 12, 24);
  a.ExcludeDates[0] = 0x0BADBEEF;
  a.TimeTableNo = 31;
  EventEntry& e = data->Events.Entries[129];
  e.Program = EventNextCue;
  e.Contacts[0] = 1;
  data->Patch.Stored[0] = 0x0203;
  data->Patch.Stored[511] = -1;
  data->Attributes.Attr[9] = 3;
  data->Attributes.Limit[10] = 128;
  SaveFreshDataSet();

  std::string scn = Read(Path(DataFile::Scn));
  // A scene record is a two-byte number, a 21-byte name and 512 level bytes, so the levels run
  // from offset 23 to 534.
  EXPECT_EQ(U16At(scn, 3 * 535), 0x1234);
  EXPECT_EQ(scn.substr(3 * 535 + 2, 3), std::string("AB\0", 3));
  EXPECT_EQ(scn[3 * 535 + 23], 0x11);
  EXPECT_EQ(scn[3 * 535 + 534], 0x22);
  // The untouched slot after it has the number -1, stored as 0xFFFF.
  EXPECT_EQ(U16At(scn, 4 * 535), 0xFFFF);

  std::string chs = Read(Path(DataFile::Chs));
  EXPECT_EQ(chs.substr(2 * 422, 2), "CH");
  // In a chase record the step count is a single byte after the 21-byte name, and two-byte steps
  // follow from offset 22. Steps beyond the count hold 0xFFFF.
  EXPECT_EQ(chs[2 * 422 + 21], 2);
  EXPECT_EQ(U16At(chs, 2 * 422 + 22), 0x0102);
  EXPECT_EQ(U16At(chs, 2 * 422 + 24), 1999);
  EXPECT_EQ(U16At(chs, 2 * 422 + 26), 0xFFFF);

  std::string cue = Read(Path(DataFile::Cue));
  // A program is a 41-byte name followed by 2000 lines of 29 bytes, so the second one starts at
  // 58041.
  const std::size_t program2 = 41 + 29 * 2000;
  EXPECT_EQ(cue.substr(program2, 6), std::string("PROG2\0", 6));
  // Index 4 is the fifth line: 58041 + 41 + 4 x 29 = 58198.
  const std::size_t line = program2 + 41 + 4 * 29;
  EXPECT_EQ(U16At(cue, line), CueTypeScene);
  EXPECT_EQ(U32At(cue, line + 2), 0x01020304u);
  EXPECT_EQ(U32At(cue, line + 6), 0x0A0B0C0Du);
  EXPECT_EQ(U16At(cue, line + 10), 0x0101);
  // Param starts at offset 12 of the line, so Param[16] is byte 28, the last of the 29.
  EXPECT_EQ(static_cast<uint8_t>(cue[line + 28]), 0xEE);
  EXPECT_EQ(U16At(cue, 41), CueTypeBlank) << "program 1, line 1";
  // Default cue numbers go up in tens from the line's position: index 1999 gives (1999 + 1) x 10 =
  // 20000.
  EXPECT_EQ(U32At(cue, 41 + 1999 * 29 + 2), 20000u) << "last line keeps its default number";

  std::string tpr = Read(Path(DataFile::Tpr));
  // The second time table starts at 41 + 128 x 26 = 3369, and its name was not changed from the
  // default.
  EXPECT_EQ(tpr.substr(3369, 8), std::string("no name\0", 8));
  // Entry 2 lies at 3369 + 41 + 52 = 3462. Its last contact is at offset 25, the final byte of the
  // 26.
  const std::size_t entry = 3369 + 41 + 2 * 26;
  EXPECT_EQ(U16At(tpr, entry), 0x0505);
  EXPECT_EQ(U32At(tpr, entry + 2), 0x01020304u);
  EXPECT_EQ(U16At(tpr, entry + 8), 7);
  EXPECT_EQ(U16At(tpr, entry + 10), 1) << "ClockSource";
  EXPECT_EQ(tpr[entry + 25], 4);

  std::string shd = Read(Path(DataFile::Shd));
  // The second annual entry begins at 414, one record length in. Its first excluded date is at
  // offset 212 and the time table number fills the last two bytes, from 412.
  EXPECT_EQ(U32At(shd, 414), static_cast<uint32_t>(PackDate(2026, 12, 24)));
  EXPECT_EQ(U32At(shd, 414 + 212), 0x0BADBEEFu);
  EXPECT_EQ(U16At(shd, 414 + 412), 31);
  // An unused annual entry has -1 as its first date, so all four bytes are 0xFF.
  EXPECT_EQ(U32At(shd, 0), 0xFFFFFFFFu);

  std::string evt = Read(Path(DataFile::Evt));
  EXPECT_EQ(U16At(evt, 0), 4);
  EXPECT_EQ(U16At(evt, 2 * 22), 1);
  // U16At returns an unsigned value; the cast back to int16_t lets a negative program code compare
  // equal.
  EXPECT_EQ(static_cast<int16_t>(U16At(evt, 129 * 22 + 4)), EventNextCue);
  EXPECT_EQ(evt[129 * 22 + 14], 1);

  std::string pat = Read(Path(DataFile::Pat));
  // The patch table has a head of 21 zero bytes. Channel i then lies at 21 + 2i, which puts
  // channel 511 at 1043.
  EXPECT_EQ(pat.substr(0, 21), std::string(21, '\0'));
  EXPECT_EQ(U16At(pat, 21), 0x0203);
  // Channel 1 was not touched and holds its default, its own index.
  EXPECT_EQ(U16At(pat, 23), 1);
  EXPECT_EQ(U16At(pat, 1043), 0xFFFF);

  EXPECT_EQ(Read(Path(DataFile::Atr))[9], 3);
  // Limits are single bytes, and 128 or 255 would be negative where char is signed, hence the
  // cast. 255 is the default limit.
  EXPECT_EQ(static_cast<uint8_t>(Read(Path(DataFile::Lmt))[10]), 128);
  EXPECT_EQ(static_cast<uint8_t>(Read(Path(DataFile::Lmt))[11]), 255);
}

// Random file contents survive a load and a save byte for byte.
TEST_F(DataSetFilesTest, LoadThenSaveGivesIdenticalFiles) {
  for (std::size_t cueSize : {kCueFileSizeCompatible, kCueFileSizeExtended}) {
    TempFolder source, target;
    // The seed is the CUE size, so a failure can be repeated with the same bytes and the two
    // rounds still differ.
    std::mt19937 rng(static_cast<unsigned>(cueSize));
    EnvRecord stored;
    std::string envBytes = RandomBytes(227, rng);
    std::memcpy(&stored, envBytes.data(), sizeof(stored));
    // Two ENV fields cannot stay random: a foreign version text would be replaced by the load, and
    // the area number is taken from the save's input if that is accepted. 40 is an accepted number
    // and is passed in again below.
    WriteSjisField(stored.VersionText, kNameWidth, ProductVersionText());
    stored.AreaNoCopy = 40;
    Write(DataFilePath(source.path(), DataFile::Env),
          std::string(reinterpret_cast<const char*>(&stored), sizeof(stored)));
    std::pair<DataFile, std::size_t> files[] = {
        {DataFile::Scn, kScnFileSize}, {DataFile::Chs, kChsFileSize}, {DataFile::Cue, cueSize},
        {DataFile::Tpr, kTprFileSize}, {DataFile::Shd, kShdFileSize}, {DataFile::Evt, kEvtFileSize},
        {DataFile::Atr, kAtrFileSize}, {DataFile::Lmt, kLmtFileSize}};
    for (auto& [file, size] : files) Write(DataFilePath(source.path(), file), RandomBytes(size, rng));
    // A save writes the 21-byte head as zeros, so random bytes there would not come back.
    Write(DataFilePath(source.path(), DataFile::Pat),
          std::string(21, '\0') + RandomBytes(1024, rng));

    auto loaded = std::make_unique<ShowData>();
    EnvRecord env = DefaultEnv();
    LoadAllResult result;
    ASSERT_TRUE(LoadAll(source.path(), *loaded, env, result));
    EXPECT_FALSE(result.Env.VersionUpdated);
    // The line count is not stored as a field; the load derives it from the size of the CUE file.
    EXPECT_EQ(loaded->Cues.MaxCues, cueSize == kCueFileSizeExtended ? 9999 : 2000);
    EXPECT_EQ(loaded->Patch.Effective[100], loaded->Patch.Stored[100]);
    // SaveEnv takes the run position from this input and not from the record, so the stored values
    // are handed in again to keep the file identical.
    EnvSaveInput same{stored.LastRun.TopLine, stored.LastRun.EndLine, stored.LastRun.RunMode, 40};
    ASSERT_TRUE(SaveAllTables(target.path(), *loaded, env, same));
    // The loop stops before Ini, which these saves do not write.
    for (int f = 0; f < static_cast<int>(DataFile::Ini); ++f) {
      DataFile file = static_cast<DataFile>(f);
      EXPECT_EQ(Read(DataFilePath(source.path(), file)), Read(DataFilePath(target.path(), file)))
          << DataFileExtension(file) << " with CUE size " << cueSize;
    }
  }
}

TEST_F(DataSetFilesTest, CueFileSizeChoosesTheLineCount) {
  SaveFreshDataSet();
  data->Cues.Lines[7][1999].Type = CueTypeMidi;
  ASSERT_TRUE(SaveCues(dir.path(), *data));
  auto loaded = std::make_unique<ShowData>();
  loaded->Cues.MaxCues = 9999;
  loaded->Cues.Extended = 1;
  loaded->Cues.Lines[7][5000].Type = CueTypeMidi;
  ASSERT_TRUE(LoadCues(dir.path(), *loaded));
  EXPECT_EQ(loaded->Cues.MaxCues, 2000);
  EXPECT_EQ(loaded->Cues.Extended, 0);
  EXPECT_EQ(PackedCopy(loaded->Cues.Lines[7][1999].Type), CueTypeMidi);
  EXPECT_EQ(PackedCopy(loaded->Cues.Lines[7][5000].Type), CueTypeEmpty) << "each program is cleared first";
  // The cleared line has its default number again: (5000 + 1) x 10.
  EXPECT_EQ(PackedCopy(loaded->Cues.Lines[7][5000].CueNo), 50010u);

  // At 464329 bytes the file no longer counts as compatible. It is taken as extended and is far
  // too short for that, so the load fails, yet MaxCues has already become 9999.
  Write(Path(DataFile::Cue), Read(Path(DataFile::Cue)) + "x");  // one byte over
  EnvRecord env = DefaultEnv();
  LoadAllResult result;
  EXPECT_FALSE(LoadAll(dir.path(), *loaded, env, result));
  EXPECT_EQ(result.FailedFile, DataFile::Cue);
  EXPECT_EQ(result.FailedPath, Path(DataFile::Cue));
  EXPECT_EQ(loaded->Cues.MaxCues, 9999);

  // The size alone makes this a valid extended file, even though its content is zeros. Saving it
  // again must keep the large format.
  Write(Path(DataFile::Cue), std::string(kCueFileSizeExtended, '\0'));
  ASSERT_TRUE(LoadCues(dir.path(), *loaded));
  EXPECT_EQ(loaded->Cues.MaxCues, 9999);
  EXPECT_EQ(loaded->Cues.Extended, 1);
  ASSERT_TRUE(SaveCues(dir.path(), *loaded));
  EXPECT_EQ(FileSize(Path(DataFile::Cue)).value_or(0), kCueFileSizeExtended);
}

TEST_F(DataSetFilesTest, ShortSceneFileFailsTheLoadAndStopsIt) {
  SaveFreshDataSet();
  Write(Path(DataFile::Scn), std::string(1069999, '\0'));
  // Set after the save, so the CHS file has a different name; had the load gone on to the chases,
  // "mine" would be gone.
  std::strcpy(data->Chases.Records[0].Name, "mine");
  LoadAllResult result;
  EXPECT_FALSE(LoadAll(dir.path(), *data, env, result));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.FailedFile, DataFile::Scn);
  EXPECT_STREQ(data->Chases.Records[0].Name, "mine") << "later steps are not tried";
}

TEST_F(DataSetFilesTest, AMissingTableFailsTheLoadAtThatFile) {
  // ENV is not in this list because a missing ENV file is created anew instead of failing the
  // load.
  const DataFile required[] = {DataFile::Scn, DataFile::Chs, DataFile::Cue, DataFile::Tpr,
                               DataFile::Shd, DataFile::Pat, DataFile::Atr, DataFile::Lmt,
                               DataFile::Evt};
  for (DataFile missing : required) {
    // A new folder per round leaves just one file missing, so FailedFile can name no other.
    TempFolder set;
    EnvRecord env = DefaultEnv();
    ASSERT_TRUE(SaveAllTables(set.path(), *data, env, EnvSaveInput{}));
    std::filesystem::remove(DataFilePath(set.path(), missing));
    LoadAllResult result;
    EXPECT_FALSE(LoadAll(set.path(), *data, env, result)) << DataFileExtension(missing);
    EXPECT_EQ(result.FailedFile, missing) << DataFileExtension(missing);
    EXPECT_EQ(result.FailedPath, DataFilePath(set.path(), missing));
    EXPECT_TRUE(result.FailedProblem.IsMissing()) << DataFileExtension(missing);
  }
}

TEST_F(DataSetFilesTest, AFolderInPlaceOfATableIsNoFile) {
  SaveFreshDataSet();
  std::filesystem::remove(Path(DataFile::Chs));
  // The path exists but is a folder, which must fail the load just as a missing chase file does.
  std::filesystem::create_directory(Path(DataFile::Chs));
  LoadAllResult result;
  EXPECT_FALSE(LoadAll(dir.path(), *data, env, result));
  EXPECT_EQ(result.FailedFile, DataFile::Chs);
}

// What stands in place of a data file in the odd-file cases below.
enum class OddFile { Folder, Fifo, Locked };

// Replaces `path` by a folder or a FIFO, or takes every permission off the file. The FIFO's
// guard is kept in `fifo`.
void MakeOdd(const std::string& path, OddFile odd, std::optional<GuardedFifo>& fifo) {
  // The name must be free before a folder or FIFO can be made there. Removing a path that does not
  // exist is no error, which the ENV cases need because their folder starts out empty.
  std::filesystem::remove(path);
  if (odd == OddFile::Folder) std::filesystem::create_directory(path);
  // Opening a FIFO for reading normally waits for a writer, so a loader that does not look at the
  // kind of file first could hang here.
  if (odd == OddFile::Fifo) fifo.emplace(path, std::chrono::seconds(5));
  if (odd == OddFile::Locked) {
    // The file is written first and loses its permissions afterwards. 227 bytes is the full ENV
    // size, so an ENV load cannot fail because of the length.
    ASSERT_TRUE(WriteFileAtomic(path, std::string(227, 'x')));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  }
}

TEST_F(DataSetFilesTest, ALoadFailureTellsAFileThatCannotBeReadFromAMissingOrShortOne) {
  using Kind = FileProblem::Kind;
  struct Case {
    DataFile file;
    std::optional<OddFile> odd;  // none: the file is one byte short
    Kind kind;
  };
  // Kind::None goes with the short file: nothing was wrong with reading it, it just had too few
  // bytes.
  const Case cases[] = {
      {DataFile::Scn, std::nullopt, Kind::None},
      {DataFile::Chs, OddFile::Fifo, Kind::NotRegularFile},
      {DataFile::Cue, OddFile::Folder, Kind::NotRegularFile},
      {DataFile::Lmt, OddFile::Locked, Kind::CannotRead},
  };
  bool skipped = false;
  for (const Case& c : cases) {
    TempFolder set;
    EnvRecord env = DefaultEnv();
    ASSERT_TRUE(SaveAllTables(set.path(), *data, env, EnvSaveInput{}));
    const std::string path = DataFilePath(set.path(), c.file);
    // Declared after the folder, so it is destroyed first, and it stays alive until the checks of
    // this round are done.
    std::optional<GuardedFifo> fifo;
    if (c.odd) {
      MakeOdd(path, *c.odd, fifo);
    } else {
      // The length fits the scene file, the one case without an OddFile; another short-file case
      // would need its own size.
      std::filesystem::resize_file(path, kScnFileSize - 1);
    }
    auto check = [&] {
      LoadAllResult result;
      EXPECT_FALSE(LoadAll(set.path(), *data, env, result)) << path;
      EXPECT_EQ(result.FailedFile, c.file) << path;
      EXPECT_EQ(result.FailedProblem.kind, c.kind) << path;
    };
    // An empty optional compares unequal to Locked, so the short-file case runs directly too.
    // Locked needs the wrapper because root can read a file whatever its mode.
    if (c.odd != OddFile::Locked) {
      check();
    } else if (!RunWithOrdinaryFileAccess(check)) {
      // The skip is only noted here: GTEST_SKIP returns from the test at once and would leave out
      // any cases after this one.
      skipped = true;
    }
  }
  if (skipped) GTEST_SKIP() << "cannot take file permissions away from root here";
}

TEST_F(DataSetFilesTest, AnEnvFileThatIsThereButCannotBeReadIsNeverReplaced) {
  using Kind = FileProblem::Kind;
  const std::pair<OddFile, Kind> cases[] = {{OddFile::Folder, Kind::NotRegularFile},
                                            {OddFile::Fifo, Kind::NotRegularFile},
                                            {OddFile::Locked, Kind::CannotRead}};
  bool skipped = false;
  for (const auto& [odd, kind] : cases) {
    TempFolder set;
    const std::string path = DataFilePath(set.path(), DataFile::Env);
    std::optional<GuardedFifo> fifo;
    MakeOdd(path, odd, fifo);
    auto check = [&] {
      EnvRecord loaded = DefaultEnv();
      EnvLoadResult result;
      // LoadEnv returns no verdict to test; what happened is read from the result, where
      // Unreadable tells this case apart from a missing file that was created.
      LoadEnv(set.path(), loaded, result);
      EXPECT_EQ(result.Unreadable.kind, kind) << path;
      EXPECT_FALSE(result.Created) << path;
      // The program goes on with the defaults and this build's version, in memory only.
      EXPECT_EQ(ReadSjisField(loaded.DataTitle, kNameWidth), "no name");
      EXPECT_EQ(ReadSjisField(loaded.VersionText, kNameWidth), ProductVersionText());
      // Replacing a file by renaming needs rights on the folder, not on the file. The save
      // therefore has to refuse by itself, or defaults would take the place of settings that could
      // not be read.
      EXPECT_FALSE(SaveEnv(set.path(), loaded, EnvSaveInput{})) << path;
    };
    if (odd != OddFile::Locked) {
      check();
    } else if (!RunWithOrdinaryFileAccess(check)) {
      skipped = true;
      // The check did not run, so there is nothing to compare for this case.
      continue;
    }
    // A folder and a FIFO are compared by their kind, as reading the FIFO could block.
    const bool unchanged = odd == OddFile::Folder ? std::filesystem::is_directory(path)
                           : odd == OddFile::Fifo ? std::filesystem::is_fifo(path)
                                                  : Read(path) == std::string(227, 'x');
    EXPECT_TRUE(unchanged) << path;
  }
  if (skipped) GTEST_SKIP() << "cannot take file permissions away from root here";
}

// Unlike scenes and cues, these tables may be short: what the file holds is taken and the rest
// keeps its value in memory.
TEST_F(DataSetFilesTest, ShortTablesLoadAndKeepTheirTail) {
  SaveFreshDataSet();
  // 422 bytes are exactly one chase record, so record 0 is replaced, with 'n' as its step count,
  // and record 1 is not reached.
  Write(Path(DataFile::Chs), std::string(422, 'n'));
  // The explicit length 4 is needed because the text contains zero bytes. It holds channels 0 and
  // 1 with the values 5 and 6.
  Write(Path(DataFile::Pat), std::string(21, '\0') + std::string("\x05\x00\x06\x00", 4));
  Write(Path(DataFile::Lmt), "");
  data->Chases.Records[1].StepCount = 9;
  data->Patch.Stored[2] = 100;
  // Set apart from Stored, so the check below shows that the load recomputes Effective just for
  // the channels it read.
  data->Patch.Effective[2] = 101;
  data->Attributes.Limit[0] = 7;
  LoadAllResult result;
  ASSERT_TRUE(LoadAll(dir.path(), *data, env, result));
  EXPECT_EQ(data->Chases.Records[0].StepCount, 'n');
  EXPECT_EQ(data->Chases.Records[1].StepCount, 9);
  EXPECT_EQ(data->Patch.Stored[1], 6);
  EXPECT_EQ(data->Patch.Effective[0], 5);
  EXPECT_EQ(data->Patch.Stored[2], 100);
  EXPECT_EQ(data->Patch.Effective[2], 101);
  EXPECT_EQ(data->Attributes.Limit[0], 7);
}

TEST_F(DataSetFilesTest, MissingEnvIsRecreatedWithDefaultsAndVersion) {
  SaveFreshDataSet();
  std::filesystem::remove(Path(DataFile::Env));
  EnvRecord loaded = DefaultEnv();
  LoadAllResult result;
  ASSERT_TRUE(LoadAll(dir.path(), *data, loaded, result));
  EXPECT_TRUE(result.Env.Created);
  EXPECT_TRUE(result.Env.VersionUpdated);
  EXPECT_TRUE(result.Env.Beep);
  std::string file = Read(Path(DataFile::Env));
  ASSERT_EQ(file.size(), 227u);
  // The title follows at offset 29, and the default is stored with its terminating zero.
  EXPECT_EQ(file.substr(29, 8), std::string("no name\0", 8));
  std::string version = ProductVersionText();
  EXPECT_EQ(version, std::to_string(QZT_VERSION_MAJOR) + "." + std::to_string(QZT_VERSION_MINOR) +
                         "." + std::to_string(QZT_VERSION_PATCH) + ".0");
  // One byte more than the text is compared, so the terminator in the file is checked too.
  EXPECT_EQ(file.substr(0, version.size() + 1), version + '\0');
  EXPECT_EQ(file.substr(0, 21), std::string(loaded.VersionText, 21));
}

TEST_F(DataSetFilesTest, EnvLoadHandsOverBeepAndStartParameters) {
  EnvRecord stored = DefaultEnv();
  stored.Buzzer = 2;
  // The order is Program, TopLine, EndLine, RunMode, as the checks on StartParams below show.
  stored.LastRun = LastRunParams{3, 10, 20, 1};
  std::strcpy(stored.VersionText, "0.9.0.0");
  // The last of the 128 reserved bytes is also the last byte of the file, 226, so it shows whether
  // the rewrite keeps the whole record.
  stored.Reserved99[127] = 0x5A;
  // WriteEnvFile stores the record as it stands, whereas SaveEnv would put its own input in place
  // of the run position.
  ASSERT_TRUE(WriteEnvFile(dir.path(), stored));

  EnvRecord env = DefaultEnv();
  EnvLoadResult result;
  LoadEnv(dir.path(), env, result);
  EXPECT_FALSE(result.Created);
  EXPECT_FALSE(result.Beep) << "only Buzzer 1 beeps";
  EXPECT_EQ(PackedCopy(result.StartParams.Program), 3);
  EXPECT_EQ(PackedCopy(result.StartParams.TopLine), 10);
  EXPECT_EQ(PackedCopy(result.StartParams.EndLine), 20);
  EXPECT_EQ(PackedCopy(result.StartParams.RunMode), 1);
  EXPECT_TRUE(result.VersionUpdated);
  EXPECT_EQ(std::string(env.VersionText), ProductVersionText());
  std::string file = Read(Path(DataFile::Env));
  // c_str() ends the comparison at the first zero byte, so just the version text is compared.
  EXPECT_EQ(std::string(file.c_str()), ProductVersionText()) << "written again";
  EXPECT_EQ(static_cast<uint8_t>(file[226]), 0x5A) << "reserved bytes kept";

  // The first load has written the current version, so a second one finds nothing to update.
  LoadEnv(dir.path(), env, result);
  EXPECT_FALSE(result.VersionUpdated);
}

TEST_F(DataSetFilesTest, ShortEnvFileLeavesTheRestOfTheRecord) {
  // 21 bytes of version text and two of area number. GenLevel lies behind them, so its 77 must
  // survive the load.
  Write(Path(DataFile::Env), std::string(23, '\0'));  // VersionText and AreaNo copy only
  EnvRecord env = DefaultEnv();
  env.GenLevel = 77;
  EnvLoadResult result;
  LoadEnv(dir.path(), env, result);
  EXPECT_EQ(PackedCopy(env.AreaNoCopy), 0);
  EXPECT_EQ(env.GenLevel, 77);
  EXPECT_TRUE(result.Beep);
  EXPECT_EQ(FileSize(Path(DataFile::Env)).value_or(0), 227u) << "rewritten with the version";
}

TEST_F(DataSetFilesTest, EnvSaveTakesRunnerPositionAndAreaNo) {
  struct Case {
    int16_t stored;
    int setting;
    // The setting replaces the stored area number up to 48. With 49 the stored 13 stays, and the
    // save still succeeds.
    int16_t expected;
  } cases[] = {{13, 20, 20}, {13, 48, 48}, {13, 49, 13}, {30, 30, 30}};
  for (const Case& c : cases) {
    EnvRecord env = DefaultEnv();
    env.AreaNoCopy = c.stored;
    env.LastRun = LastRunParams{5, 1, 2, 3};
    // The input is TopLine, EndLine, RunMode and area number, so 1, 2, 3 in the record become 7,
    // 8, 4.
    ASSERT_TRUE(SaveEnv(dir.path(), env, EnvSaveInput{7, 8, 4, c.setting}));
    EnvRecord read;
    std::string file = Read(Path(DataFile::Env));
    // The size is asserted first because the memcpy below reads a full record from the string.
    ASSERT_EQ(file.size(), sizeof(read));
    std::memcpy(&read, file.data(), sizeof(read));
    EXPECT_EQ(PackedCopy(read.AreaNoCopy), c.expected) << c.setting;
    EXPECT_EQ(PackedCopy(read.LastRun.Program), 5) << "the program number stays";
    EXPECT_EQ(PackedCopy(read.LastRun.TopLine), 7);
    EXPECT_EQ(PackedCopy(read.LastRun.EndLine), 8);
    EXPECT_EQ(PackedCopy(read.LastRun.RunMode), 4);
  }
}

TEST_F(DataSetFilesTest, SceneSlotSaveTouchesOnlyItsRecord) {
  SaveFreshDataSet();
  std::string before = Read(Path(DataFile::Scn));
  SceneRecord& s = data->Scenes.Slots[1999];
  s.Number = 77;
  std::memset(s.Levels, 0xAB, sizeof(s.Levels));
  data->Scenes.Slots[0].Number = 5;  // changed in memory, not saved
  ASSERT_TRUE(SaveSceneSlot(dir.path(), *data, 1999));
  std::string after = Read(Path(DataFile::Scn));
  ASSERT_EQ(after.size(), before.size());
  // Slot 1999 starts at 1999 x 535 = 1069465 and is the last one. What comes before must equal the
  // old file, including slot 0 with its unsaved change.
  EXPECT_EQ(after.substr(0, 1069465), before.substr(0, 1069465));
  EXPECT_EQ(after.substr(1069465), std::string(reinterpret_cast<const char*>(&s), 535));

  // Valid slots are 0 to 1999. An index just outside on either side is refused and the file is not
  // touched.
  EXPECT_FALSE(SaveSceneSlot(dir.path(), *data, 2000));
  EXPECT_FALSE(SaveSceneSlot(dir.path(), *data, -1));
  EXPECT_EQ(Read(Path(DataFile::Scn)), after);
  TempFolder empty;
  EXPECT_FALSE(SaveSceneSlot(empty.path(), *data, 0)) << "the file must exist";
  EXPECT_FALSE(FileExists(DataFilePath(empty.path(), DataFile::Scn)));
}

// A save that altered the patch table in memory on its way to the file would show as a difference
// in the second file.
TEST_F(DataSetFilesTest, PatchSavedTwiceIsIdentical) {
  data->Patch.Stored[3] = 9;
  ASSERT_TRUE(SavePatch(dir.path(), *data));
  std::string first = Read(Path(DataFile::Pat));
  ASSERT_TRUE(SavePatch(dir.path(), *data));
  EXPECT_EQ(Read(Path(DataFile::Pat)), first);
}

// A folder where the temporary file would go makes every whole-file save fail; the old
// file must then be exactly as it was.
TEST_F(DataSetFilesTest, FailedSavesLeaveTheOldFileUntouched) {
  SaveFreshDataSet();
  // From here on a value in each table is changed, so a save that got through in spite of the
  // blocked name would alter its file and be noticed.
  std::memset(data.get()->Scenes.Slots, 0x42, sizeof(data->Scenes.Slots));
  std::memset(data->Chases.Records, 0x42, sizeof(data->Chases.Records));
  data->Cues.Lines[0][0].Type = CueTypeMidi;
  data->TimeTables.Tables[0].Name[0] = 'x';
  data->Annual.Entries[0].FirstDate = 1;
  data->Events.Entries[0].Accept = 0;
  data->Patch.Stored[0] = 9;
  data->Attributes.Attr[0] = 9;
  data->Attributes.Limit[0] = 9;
  env.GenLevel = 9;
  // This must match the name the save gives its temporary file, process id included; otherwise the
  // folder blocks nothing and the saves succeed.
  const std::string tmpSuffix = ".tmp." + std::to_string(::getpid());
  // Attributes and limits share one save function, so it appears twice, with a different one of
  // its two files blocked. The extension comes last and writes the CUE file as well.
  struct Case {
    DataFile file;
    std::function<bool()> save;
  } cases[] = {
      {DataFile::Scn, [&] { return SaveScenes(dir.path(), *data); }},
      {DataFile::Chs, [&] { return SaveChases(dir.path(), *data); }},
      {DataFile::Cue, [&] { return SaveCues(dir.path(), *data); }},
      {DataFile::Tpr, [&] { return SaveTimeTables(dir.path(), *data); }},
      {DataFile::Shd, [&] { return SaveAnnualTimer(dir.path(), *data); }},
      {DataFile::Evt, [&] { return SaveEvents(dir.path(), *data); }},
      {DataFile::Pat, [&] { return SavePatch(dir.path(), *data); }},
      {DataFile::Atr, [&] { return SaveAttributesAndLimits(dir.path(), *data); }},
      {DataFile::Lmt, [&] { return SaveAttributesAndLimits(dir.path(), *data); }},
      {DataFile::Env, [&] { return SaveEnv(dir.path(), env, EnvSaveInput{}); }},
      {DataFile::Cue, [&] { return ExtendCueCapacity(dir.path(), *data); }},
  };
  for (const Case& c : cases) {
    std::string path = Path(c.file);
    std::string before = Read(path);
    // Without this, two failed reads would compare as equal and the check after the save would
    // prove nothing.
    ASSERT_FALSE(before.empty());
    std::filesystem::create_directory(path + tmpSuffix);
    EXPECT_FALSE(c.save()) << DataFileExtension(c.file);
    EXPECT_EQ(Read(path), before) << DataFileExtension(c.file);
    // Taken away again so that a later case using the same file starts unblocked.
    std::filesystem::remove(path + tmpSuffix);
  }
  EXPECT_EQ(data->Cues.MaxCues, 2000) << "a failed extension keeps the capacity";
  EXPECT_EQ(data->Cues.Extended, 0);

  // Ini is a start value that differs from the expected one, so the result shows that the call has
  // set it.
  DataFile failed = DataFile::Ini;
  std::filesystem::create_directory(Path(DataFile::Tpr) + tmpSuffix);
  // SaveAllTables goes on after a failure: TPR is reported, yet the new limit of 9 still reaches
  // its file.
  EXPECT_FALSE(SaveAllTables(dir.path(), *data, env, EnvSaveInput{}, &failed));
  EXPECT_EQ(failed, DataFile::Tpr);
  EXPECT_EQ(static_cast<uint8_t>(Read(Path(DataFile::Lmt))[0]), 9) << "the other tables are saved";
}

TEST_F(DataSetFilesTest, ExtendAndReduceCueCapacity) {
  SaveFreshDataSet();
  ASSERT_TRUE(ExtendCueCapacity(dir.path(), *data));
  EXPECT_EQ(data->Cues.MaxCues, 9999);
  EXPECT_EQ(data->Cues.Extended, 1);
  EXPECT_EQ(FileSize(Path(DataFile::Cue)).value_or(0), kCueFileSizeExtended);

  EXPECT_FALSE(AnyCueProgramOverCompatibleSize(*data));
  for (int i = 0; i < 2000; ++i) data->Cues.Lines[5][i].Type = CueTypeComment;
  EXPECT_FALSE(AnyCueProgramOverCompatibleSize(*data)) << "exactly 2000 lines fit";
  // Index 2000 is the 2001st line, the first that the compatible size cannot hold.
  data->Cues.Lines[5][2000].Type = CueTypeComment;
  EXPECT_TRUE(AnyCueProgramOverCompatibleSize(*data));

  ASSERT_TRUE(ReduceCueCapacity(dir.path(), *data));
  EXPECT_EQ(data->Cues.MaxCues, 2000);
  EXPECT_EQ(data->Cues.Extended, 0);
  EXPECT_EQ(FileSize(Path(DataFile::Cue)).value_or(0), kCueFileSizeCompatible);
  // The reduction is not refused although a line is too many; that line is dropped and 2000
  // remain.
  EXPECT_EQ(data->CueProgramSize(5), 2000);
}

TEST_F(DataSetFilesTest, ImportOneProgramFromAnotherDataSet) {
  TempFolder other;
  auto source = std::make_unique<ShowData>();
  std::strcpy(source->Cues.CueProgramName[2], "other");
  for (int i = 0; i < 2000; ++i) {
    source->Cues.Lines[2][i].Type = CueTypeComment;
    // A different time in each line makes a shifted or partial copy show in the memcmp below.
    source->Cues.Lines[2][i].StartTime = static_cast<uint32_t>(i);
  }
  source->Cues.Lines[3][0].Type = CueTypeMidi;
  ASSERT_TRUE(SaveCues(other.path(), *source));
  std::string otherCue = DataFilePath(other.path(), DataFile::Cue);

  std::strcpy(data->Cues.CueProgramName[0], "mine");
  // Program 2 of the file goes to program 0 in memory.
  EXPECT_EQ(ImportCueProgram(otherCue, 2, *data, 0), CueImportResult::Ok);
  EXPECT_EQ(std::memcmp(data->Cues.Lines[0], source->Cues.Lines[2], 2000 * sizeof(CueLine)), 0);
  EXPECT_STREQ(data->Cues.CueProgramName[0], "mine") << "the name is not taken";
  // Index 8 is accepted as a target: memory has a place behind the eight programs that the CUE
  // file holds.
  EXPECT_EQ(ImportCueProgram(otherCue, 3, *data, 8), CueImportResult::Ok);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[8][0].Type), CueTypeMidi);

  data->Cues.MaxCues = 9999;
  data->Cues.Extended = 1;
  // The file has the 2000-line size while memory is set to 9999, so the import is refused before
  // anything is copied.
  EXPECT_EQ(ImportCueProgram(otherCue, 2, *data, 1), CueImportResult::SizeMismatch);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[1][0].Type), CueTypeBlank);
  EXPECT_STREQ(kImportSizeMismatch, "データサイズが一致しません");

  // Back to the small capacity, so that the next file fails for its length and not for a size
  // mismatch.
  data->Cues.MaxCues = 2000;
  data->Cues.Extended = 0;
  Write(otherCue, std::string(1000, '\x01'));  // small class, far too short
  EXPECT_EQ(ImportCueProgram(otherCue, 0, *data, 1), CueImportResult::ReadFailed);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[1][0].Type), CueTypeBlank) << "nothing taken from a short file";
  EXPECT_EQ(ImportCueProgram(other.Path("none"), 0, *data, 1), CueImportResult::OpenFailed);
  // Source programs run from 0 to 7. The file is still the short one, so the number is checked
  // before the missing bytes are noticed.
  EXPECT_EQ(ImportCueProgram(otherCue, 8, *data, 1), CueImportResult::BadProgram);
}

TEST_F(DataSetFilesTest, InitialiseAllResetsAndSavesEverything) {
  data->Scenes.Slots[0].Number = 1;
  data->Cues.MaxCues = 9999;
  data->Cues.Extended = 1;
  data->Patch.Stored[0] = 7;
  std::strcpy(env.DataTitle, "Show");
  int settingsSaved = 0;
  DataFile failed = DataFile::Env;
  ASSERT_TRUE(InitialiseAll(dir.path(), *data, env, EnvSaveInput{1, 2, 3, 13},
                            [&] { return ++settingsSaved == 1; }, &failed));
  EXPECT_EQ(settingsSaved, 1);
  // An initialised scene slot has the number -1, and patch channel 0 gets its own index, 0.
  EXPECT_EQ(PackedCopy(data->Scenes.Slots[0].Number), -1);
  EXPECT_EQ(data->Patch.Stored[0], 0);
  EXPECT_EQ(data->Cues.MaxCues, 9999) << "the capacity is kept";
  EXPECT_EQ(FileSize(Path(DataFile::Cue)).value_or(0), kCueFileSizeExtended);
  EXPECT_STREQ(env.DataTitle, "no name");

  auto loaded = std::make_unique<ShowData>();
  EnvRecord loadedEnv = DefaultEnv();
  LoadAllResult result;
  ASSERT_TRUE(LoadAll(dir.path(), *loaded, loadedEnv, result));
  EXPECT_EQ(PackedCopy(loadedEnv.LastRun.TopLine), 1);
  // Untouched tables of the same capacity serve as the reference: what InitialiseAll left on disk
  // must match them byte for byte.
  auto fresh = std::make_unique<ShowData>();
  fresh->Cues.MaxCues = 9999;
  fresh->Cues.Extended = 1;
  TempFolder freshDir;
  EnvRecord freshEnv = loadedEnv;  // the load wrote the version into the ENV file
  ASSERT_TRUE(SaveAllTables(freshDir.path(), *fresh, freshEnv, EnvSaveInput{1, 2, 3, 13}));
  for (int f = 0; f < static_cast<int>(DataFile::Ini); ++f) {
    DataFile file = static_cast<DataFile>(f);
    EXPECT_EQ(Read(Path(file)), Read(DataFilePath(freshDir.path(), file))) << DataFileExtension(file);
  }

  // A settings callback that returns false fails the whole call, and the failure is reported as
  // Ini.
  EXPECT_FALSE(InitialiseAll(dir.path(), *data, env, EnvSaveInput{}, [] { return false; }, &failed));
  EXPECT_EQ(failed, DataFile::Ini);
}

// The whole set is written before any old file is replaced: one file that cannot be written
// leaves every old file as it was, never a mix of new and old tables.
TEST_F(DataSetFilesTest, InitialisationReplacesTheWholeSetOrNothing) {
  // Set before the save, so the old scene file differs from an initialised one and a replacement
  // could be noticed.
  data->Scenes.Slots[0].Number = 7;
  SaveFreshDataSet();
  std::map<DataFile, std::string> before;
  for (int f = 0; f < static_cast<int>(DataFile::Ini); ++f) {
    before[static_cast<DataFile>(f)] = Read(Path(static_cast<DataFile>(f)));
  }
  // A folder where the temporary file of the EVT file would go.
  const std::string blocked = Path(DataFile::Evt) + ".tmp." + std::to_string(::getpid());
  std::filesystem::create_directory(blocked);
  DataFile failed = DataFile::Ini;
  // The settings callback may be null; no INI file is written then.
  EXPECT_FALSE(InitialiseAll(dir.path(), *data, env, EnvSaveInput{}, nullptr, &failed));
  EXPECT_EQ(failed, DataFile::Evt);
  for (const auto& [file, bytes] : before) {
    EXPECT_EQ(Read(Path(file)), bytes) << DataFileExtension(file);
  }
  std::filesystem::remove(blocked);
  // The blocking folder is already gone, so the ten entries are the files from ENV to LMT.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 10) << "no temporary file is left";

  ASSERT_TRUE(InitialiseAll(dir.path(), *data, env, EnvSaveInput{}, nullptr, &failed));
  // With the way clear, scene 0 changes from number 7 to -1, two bytes of 0xFF.
  EXPECT_EQ(Read(Path(DataFile::Scn)).substr(0, 2), std::string("\xFF\xFF"));
}

TEST_F(DataSetFilesTest, InitialiseCuePrograms) {
  SaveFreshDataSet();
  std::strcpy(data->Cues.CueProgramName[1], "two");
  std::strcpy(data->Cues.CueProgramName[2], "three");
  data->Cues.Lines[1][0].Type = CueTypeMidi;
  data->Cues.Lines[2][0].Type = CueTypeMidi;
  ASSERT_TRUE(InitialiseCueProgram(dir.path(), *data, 1));
  EXPECT_EQ(PackedCopy(data->Cues.Lines[1][0].Type), CueTypeBlank);
  EXPECT_EQ(PackedCopy(data->Cues.Lines[2][0].Type), CueTypeMidi);
  EXPECT_EQ(Read(Path(DataFile::Cue))[41 + 29 * 2000 + 41], CueTypeBlank);
  // Index 8 is refused here, although an import may use it as a target.
  EXPECT_FALSE(InitialiseCueProgram(dir.path(), *data, 8));
  ASSERT_TRUE(InitialiseAllCuePrograms(dir.path(), *data));
  EXPECT_EQ(PackedCopy(data->Cues.Lines[2][0].Type), CueTypeBlank);
  EXPECT_EQ(data->Cues.CueProgramName[2][0], '\0');
}

}  // namespace
}  // namespace qzt
