/*
 * Runs the data set operations on real folders: listing, reading titles, saving the program
 * folder's set, loading one back and deleting. The fixture provides a temporary program folder and
 * its base folder for saved sets, and MakeDataSet fills either with a recognisable set. Tests take
 * a snapshot of a folder with Contents and compare it after the call. That is how they check the
 * main rule of the copies: they either transfer the set and return the number of files, or return
 * 0 and leave the target as it was.
 */
#include "showdata/datasets/DataSetFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "TempFolder.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

namespace fs = std::filesystem;

// Every file of a folder (temporary names included) with its size and a hash of its bytes:
// short enough to read in a failure message.
std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    // Sub-folders and their content stay out of the snapshot.
    if (!e.is_regular_file()) continue;
    const std::string bytes = ReadWholeFile(e.path().string()).value_or("?");
    // std::hash is only sure to repeat its values within one run of the program, so snapshots must
    // not be stored as fixed expectations.
    files[e.path().filename().string()] =
        std::to_string(bytes.size()) + "/" + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

class DataSetFoldersTest : public ::testing::Test {
 protected:
  DataSetFoldersTest() {
    program = root.path();
    // The tests append names directly to `base`, so it has to end with a slash.
    base = DefaultDataSetBase(program);
    fs::create_directories(base);
  }
  // A complete data set in `folder` whose title and first scene level tell it apart.
  void MakeDataSet(const std::string& folder, const std::string& title, uint8_t level) {
    fs::create_directories(folder);
    auto data = std::make_unique<ShowData>();
    data->Scenes.Slots[0].Number = 1;
    data->Scenes.Slots[0].Levels[0] = level;
    EnvRecord env{};
    SetEnvRecordDefaults(env);
    WriteSjisField(env.DataTitle, kNameWidth, title);
    // A failed ASSERT ends only this helper; the calling test goes on.
    ASSERT_TRUE(SaveAllTables(folder, *data, env, EnvSaveInput{}));
    // The ini file is not among the ten files of SaveAllTables and is written here, which makes a
    // complete set of eleven. It contains the title, so that it differs from set to set as well.
    ASSERT_TRUE(WriteFileAtomic(DataFilePath(folder, DataFile::Ini), "[General]\nAreaNo=" + title + "\n"));
  }

  TempFolder root;
  std::string program;
  std::string base;
};

TEST(DataSetFolderNameTest, OnlyNamesInsideTheBaseFolderAreTaken) {
  struct Case {
    const char* name;
    bool plain;
  };
  // Dots are fine inside a name, but "." and ".." alone are refused, as are both kinds of slash
  // and a line break. Otherwise a name added to the base folder could lead out of it.
  const Case cases[] = {
      {"show1", true},   {"本番 2024", true}, {"a..b", true},     {"..", false},
      {".", false},      {"", false},         {"../x", false},    {"a/b", false},
      {"/tmp/x", false}, {"a\\b", false},     {"..\\x", false},   {"a\nb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFolderName(c.name), c.plain) << c.name;
}

TEST_F(DataSetFoldersTest, ListShowsFoldersOnlyAndTheTitleOfTheirEnvFile) {
  MakeDataSet(base + "show", "本番", 1);
  fs::create_directories(base + "empty");
  ASSERT_TRUE(WriteFileAtomic(base + "file", "x"));
  // A link to a folder is not listed, even though it can be opened like one.
  fs::create_directory_symlink(program, base + "link");
  std::vector<std::string> names = ListDataSetFolders(base);
  // The file system returns entries in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "show"}));

  DataSetSummary show = ReadDataSetSummary(base + "show/");
  EXPECT_TRUE(show.HasEnv);
  EXPECT_EQ(show.Title, "本番");
  EXPECT_EQ(show.Modified.size(), 19u);  // YYYY/MM/DD hh:mm:ss
  EXPECT_FALSE(ReadDataSetSummary(base + "empty/").HasEnv);
  std::string title = "unchanged";
  EXPECT_FALSE(ReadDataSetTitle(base + "empty/", title));
  EXPECT_EQ(title, "unchanged");
}

TEST_F(DataSetFoldersTest, SaveAndLoadCopyTheWholeFamilyByteForByte) {
  MakeDataSet(program, "current", 7);
  const auto current = Contents(program);
  ASSERT_EQ(current.size(), 11u);

  // Copying does not create the target folder; the caller must do that first.
  EXPECT_EQ(CopyDataSetTo(program, base + "saved"), 0) << "no such folder";
  fs::create_directories(base + "saved");
  ASSERT_EQ(CopyDataSetTo(program, base + "saved/"), 11);
  EXPECT_EQ(Contents(base + "saved/"), current);

  // Overwrites the program folder, so that equal contents afterwards can only come from the load.
  MakeDataSet(program, "other", 9);
  ASSERT_EQ(CopyDataSetFrom(base + "saved/", program), 11);
  EXPECT_EQ(Contents(program), current);
}

TEST_F(DataSetFoldersTest, LoadingASetWithoutIniKeepsTheProgramFoldersIni) {
  MakeDataSet(program, "current", 7);
  MakeDataSet(base + "old", "old", 3);
  ASSERT_EQ(::unlink(DataFilePath(base + "old/", DataFile::Ini).c_str()), 0);
  const std::string ini = ReadWholeFile(DataFilePath(program, DataFile::Ini)).value();
  // Ten files instead of eleven count as success: the ini is the one file a saved set may lack.
  EXPECT_EQ(CopyDataSetFrom(base + "old/", program), 10);
  EXPECT_EQ(ReadWholeFile(DataFilePath(program, DataFile::Ini)), ini);
  std::string title;
  ASSERT_TRUE(ReadDataSetTitle(program, title));
  EXPECT_EQ(title, "old");
}

// The copy fails at the fourth file (the CUE file cannot be read): the program folder
// still holds the old set, complete and loadable, and no temporary file is left.
TEST_F(DataSetFoldersTest, ALoadThatFailsHalfWayLeavesTheCurrentSetAsItWas) {
  MakeDataSet(program, "current", 7);
  const auto before = Contents(program);
  MakeDataSet(base + "broken", "broken", 3);
  const std::string cue = DataFilePath(base + "broken/", DataFile::Cue);
  ASSERT_EQ(::unlink(cue.c_str()), 0);
  // A folder in the file's place makes reading fail for every user, while withdrawn read
  // permission would not stop root.
  fs::create_directory(cue);

  EXPECT_EQ(CopyDataSetFrom(base + "broken/", program), 0);
  EXPECT_EQ(Contents(program), before);

  // A folder without any data set fails at its first file, with the same result.
  fs::create_directories(base + "empty");
  EXPECT_EQ(CopyDataSetFrom(base + "empty/", program), 0);
  EXPECT_EQ(Contents(program), before);

  auto data = std::make_unique<ShowData>();
  EnvRecord env{};
  LoadAllResult result;
  // Equal snapshots show equal bytes; loading also shows that the set is usable and still has its
  // own level, 7.
  EXPECT_TRUE(LoadAll(program, *data, env, result));
  EXPECT_EQ(data->Scenes.Slots[0].Levels[0], 7);
}

TEST_F(DataSetFoldersTest, AFailedSaveLeavesTheSavedSetAsItWas) {
  MakeDataSet(base + "saved", "saved", 3);
  const auto saved = Contents(base + "saved/");
  MakeDataSet(program, "current", 7);
  // Saving needs this table, so a gap in the source stops the copy before the older saved set is
  // changed.
  ASSERT_EQ(::unlink(DataFilePath(program, DataFile::Lmt).c_str()), 0);  // one file missing
  EXPECT_EQ(CopyDataSetTo(program, base + "saved/"), 0);
  EXPECT_EQ(Contents(base + "saved/"), saved);
}

TEST_F(DataSetFoldersTest, DeleteRemovesTheFilesThenTheFolderButNeverSubFolders) {
  MakeDataSet(base + "a", "a", 1);
  EXPECT_TRUE(DeleteDataSetFolder(base + "a/"));
  EXPECT_FALSE(fs::exists(base + "a"));

  MakeDataSet(base + "b", "b", 1);
  fs::create_directories(base + "b/keep");
  ASSERT_TRUE(WriteFileAtomic(base + "b/keep/inner", "x"));
  // The set's own files are gone, but a folder that still has something in it cannot be removed,
  // hence false.
  EXPECT_FALSE(DeleteDataSetFolder(base + "b/"));
  EXPECT_TRUE(Contents(base + "b/").empty());
  EXPECT_TRUE(fs::exists(base + "b/keep/inner"));

  // A link in place of a folder: nothing behind it is touched.
  MakeDataSet(base + "target", "t", 1);
  fs::create_directory_symlink(base + "target", base + "link");
  // Following the link would have deleted the eleven files of the target.
  EXPECT_FALSE(DeleteDataSetFolder(base + "link/"));
  EXPECT_EQ(Contents(base + "target/").size(), 11u);
}

}  // namespace
}  // namespace qzt
