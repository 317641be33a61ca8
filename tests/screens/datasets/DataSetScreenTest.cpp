#include "screens/datasets/DataSetScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "StalledSave.h"
#include "screens/RunScreenFixture.h"
#include "screens/ScreenLinks.h"
#include "engine/Composition.h"
#include "showdata/DataSetFiles.h"
#include "showdata/datasets/DataSetFolders.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

namespace fs = std::filesystem;
class DataSetScreenTest : public testing::Test, public RunScreenFixture {
 protected:
  DataSetScreenTest() : manager(context) {
    EnvRecord env{};
    SetEnvRecordDefaults(env);
    WriteSjisField(env.DataTitle, kNameWidth, "current");
    data->Patch.Effective[0] = data->Patch.Stored[0] = 7;
    EXPECT_TRUE(SaveAllTables(folder.path(), *data, env, EnvSaveInput{}));
    EXPECT_TRUE(WriteFileAtomic(DataFilePath(folder.path(), DataFile::Ini), "[General]\nAreaNo=20\n"));
    this->env.Env = env;
    base = folder.path() + "DATA/";
    manager.afterLoad = [this](const LoadAllResult&) { ++loads; };
  }
  void OpenWith(const std::vector<std::string>& folders, DataSetMode mode = DataSetMode::SaveLoad) {
    fs::create_directories(base);
    for (const auto& f : folders) fs::create_directories(base + f);
    ASSERT_TRUE(manager.Open(&mainWindow, mode));
  }
  // The cursor on the listed folder of this name.
  void Select(const std::string& name) {
    const auto& names = manager.Folders();
    auto it = std::find(names.begin(), names.end(), name);
    ASSERT_NE(it, names.end()) << name;
    manager.MoveCursor(static_cast<int>(it - names.begin()));
  }
  // How many files a folder holds.
  static std::size_t Contents(const std::string& f) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(f)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  std::string LastMessage() const {
    const auto& log = services.dialogs.Log();
    return log.empty() ? "" : log.back().text;
  }
  // The list row of the folder under the cursor, from its name on.
  std::string RowOf(const std::string& name) {
    Select(name);
    const auto& names = manager.Folders();
    int index = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    return Text(dslayout::Left + dslayout::NameX, dslayout::Top + dslayout::FirstRow + index, 60);
  }

  DataSetScreen manager;
  std::string base;
  int loads = 0;
};

TEST_F(DataSetScreenTest, OpensOnceWithTitleHeadingsAndKeysOfItsMode) {
  ASSERT_TRUE(manager.Open(&mainWindow, DataSetMode::SaveLoad));
  EXPECT_FALSE(manager.Open(&mainWindow, DataSetMode::Select));
  EXPECT_TRUE(IsDirectory(base));  // made on the first opening
  EXPECT_EQ(manager.BaseFolder(), base);
  EXPECT_EQ(Text(dslayout::Left + 1, dslayout::Top, 21), "データの保存/読み込み");
  EXPECT_EQ(Text(dslayout::Left + dslayout::NameX, dslayout::Top + dslayout::HeaderRow, 18),
            " データフォルダ名 ");
  EXPECT_EQ(screen.FuncKeyText(), " 新規| 削除|ﾌｫﾙﾀﾞ|ﾃﾞﾌｫﾙﾄ| 保存|$ 読込|$$$ヘルプ|メﾆｭｰ");
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  ASSERT_TRUE(manager.Open(&mainWindow, DataSetMode::Select));
  EXPECT_EQ(Text(dslayout::Left + 1, dslayout::Top, 12), "データの選択");
  EXPECT_EQ(screen.FuncKeyText(), " 新規| 削除|ﾌｫﾙﾀﾞ|ﾃﾞﾌｫﾙﾄ");
}

TEST_F(DataSetScreenTest, TypedFolderNamesNeverLeaveTheBaseFolder) {
  OpenWith({});
  for (const char* name : {"..", "../x", "/tmp/qzt-escape", "a/b", "a\\b", "."}) {
    services.dialogs.TypeLine(name);
    Press(vk::F1);
    EXPECT_EQ(screen.StatusText(), kBadFolderName) << name;
  }
  EXPECT_TRUE(manager.Folders().empty());
  EXPECT_FALSE(fs::exists(folder.path() + "x"));
  EXPECT_FALSE(fs::exists("/tmp/qzt-escape"));
  EXPECT_FALSE(fs::exists(base + "a"));

  services.dialogs.TypeLine("本番");
  Press(vk::F1);
  EXPECT_EQ(manager.Folders(), (std::vector<std::string>{"本番"}));
  EXPECT_EQ(RowOf("本番"), " 本番             データがありません" + std::string(24, ' '));
  EXPECT_EQ(services.dialogs.Log().back().request.maxLength, 16);
}

TEST_F(DataSetScreenTest, SaveThenLoadRestoresTheTablesOnDiskAndInMemory) {
  OpenWith({"show"});
  Select("show");
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("本番");
  Press(vk::F5);
  EXPECT_EQ(LastMessage(), "保存が完了しました");
  EXPECT_EQ(Contents(base + "show/"), 11u);
  // Title and the date of the ENV file ("YYYY/...").
  EXPECT_EQ(RowOf("show").rfind(" show             [本番                ]  20", 0), 0u) << RowOf("show");
  std::string title;
  ASSERT_TRUE(ReadDataSetTitle(folder.path(), title));
  EXPECT_EQ(title, "本番");  // the current set carries the title it was saved under

  // The current set changes on disk and in memory; loading brings the saved one back.
  data->Patch.Effective[0] = data->Patch.Stored[0] = 100;
  ASSERT_TRUE(SavePatch(folder.path(), *data));
  WriteSjisField(env.Env.DataTitle, kNameWidth, "changed");
  services.dialogs.AnswerYes();
  Press(vk::F7);
  EXPECT_EQ(LastMessage(), "読み込みが完了しました");
  EXPECT_EQ(data->Patch.Effective[0], 7);
  EXPECT_EQ(ReadSjisField(env.Env.DataTitle, kNameWidth), "本番");
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(services.dialogs.ScriptUsedUp());
}

// The engine composes on its own thread while a set is loaded: it sees the old tables or
// the new ones, and the next frame plays the loaded patch.
TEST_F(DataSetScreenTest, ALoadWhileTheEngineComposesReachesTheNextFrame) {
  OpenWith({"show"});
  Select("show");
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("x");
  Press(vk::F5);
  // The saved set has channel 1 always on, the current one has it unpatched.
  data->Patch.Stored[0] = data->Patch.Effective[0] = PatchAlwaysOn;
  ASSERT_TRUE(SavePatch(base + "show/", *data));
  data->Patch.Stored[0] = data->Patch.Effective[0] = PatchUnpatched;

  std::atomic<bool> stop{false};
  std::thread engineThread([&] {
    uint8_t out[kChannels];
    while (!stop.load()) {
      engineClock.monotonicMs += 20;  // only this thread uses the clock meanwhile
      engine.EngineFrame(out);
    }
  });
  services.dialogs.AnswerYes();
  Press(vk::F7);
  stop = true;
  engineThread.join();
  EXPECT_EQ(LastMessage(), "読み込みが完了しました");
  uint8_t out[kChannels] = {};
  engineClock.monotonicMs += 20;
  engine.EngineFrame(out);
  EXPECT_EQ(out[0], 255);
}

// The ENV record saved with a set is written with the engine free: frames go on while the
// disk is slow. The save is held in the open() of its temporary file and the engine lock
// taken meanwhile.
TEST_F(DataSetScreenTest, TheEnvRecordIsWrittenOutsideTheEngineLock) {
  OpenWith({"show"});
  Select("show");
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("本番");
  StalledSave stall(DataFilePath(folder.path(), DataFile::Env),
                    [&] { engine.WithLock([](Composition&) {}); });
  ASSERT_TRUE(stall.ok());
  Press(vk::F5);
  ASSERT_TRUE(stall.SaveWaited()) << "the ENV record was not written";
  EXPECT_TRUE(stall.ProbeRanWhileSaveWaited()) << "the engine lock was held while the file was written";
  EXPECT_EQ(LastMessage(), "保存に失敗しました");  // a FIFO is no file: the stalled save fails
}

TEST_F(DataSetScreenTest, RefusalsAndFailuresChangeNothing) {
  OpenWith({});
  Press(vk::F5);
  EXPECT_EQ(screen.StatusText(), kNoDataSetFolder);
  Press(vk::F7);
  EXPECT_EQ(screen.StatusText(), kNoDataSetFolder);

  fs::create_directories(base + "empty");
  Press(vk::F4);  // rescans the base folder
  Select("empty");
  services.dialogs.AnswerNo();
  Press(vk::F5);  // no to the question: nothing saved
  EXPECT_EQ(Contents(base + "empty/"), 0u);

  data->Patch.Effective[0] = 55;
  services.dialogs.AnswerYes();
  Press(vk::F7);  // a folder without a data set
  EXPECT_EQ(LastMessage(), "読み込みに失敗しました");
  EXPECT_EQ(data->Patch.Effective[0], 55);
  EXPECT_EQ(loads, 0);

  // A program folder missing one of its files cannot be saved.
  ASSERT_EQ(::unlink(DataFilePath(folder.path(), DataFile::Lmt).c_str()), 0);
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("x");
  Press(vk::F5);
  EXPECT_EQ(LastMessage(), "保存に失敗しました");
  EXPECT_EQ(Contents(base + "empty/"), 0u);
}

// The bytes of the program folder's data-set files.
std::vector<std::string> FamilyBytes(const std::string& folder) {
  std::vector<std::string> out;
  for (int f = 0; f < kDataFileCount; ++f)
    out.push_back(ReadWholeFile(DataFilePath(folder, static_cast<DataFile>(f))).value_or("missing"));
  return out;
}

// A set whose files copy but do not read (a scene file cut short) is not loaded: the
// failure is reported, and the running show is as it was, on disk and in memory.
TEST_F(DataSetScreenTest, ALoadThatDoesNotReadChangesNothing) {
  OpenWith({"cut"});
  Select("cut");
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("cut");
  Press(vk::F5);
  ASSERT_EQ(LastMessage(), "保存が完了しました");
  ASSERT_TRUE(WriteFileAtomic(base + "cut/MRVQDAT.SCN", std::string(10, '\0')));
  data->Patch.Effective[0] = data->Patch.Stored[0] = 100;
  ASSERT_TRUE(SavePatch(folder.path(), *data));
  const std::vector<std::string> before = FamilyBytes(folder.path());
  WriteSjisField(env.Env.DataTitle, kNameWidth, "live");

  services.dialogs.AnswerYes();
  Press(vk::F7);
  EXPECT_EQ(LastMessage(), "読み込みに失敗しました");
  EXPECT_EQ(FamilyBytes(folder.path()), before);
  EXPECT_EQ(data->Patch.Effective[0], 100);
  EXPECT_EQ(ReadSjisField(env.Env.DataTitle, kNameWidth), "live");
  EXPECT_EQ(loads, 0);
}

// The set is read from a copy: a set saved by an older version is brought up to date in the
// program folder, and the saved folder is never written.
TEST_F(DataSetScreenTest, LoadingNeverWritesTheSavedSet) {
  OpenWith({"old"});
  Select("old");
  services.dialogs.AnswerYes();
  services.dialogs.TypeLine("old");
  Press(vk::F5);
  EnvRecord old{};
  SetEnvRecordDefaults(old);
  WriteSjisField(old.VersionText, kNameWidth, "0.0.1.0");
  ASSERT_TRUE(WriteEnvFile(base + "old/", old));
  const std::vector<std::string> saved = FamilyBytes(base + "old/");

  services.dialogs.AnswerYes();
  Press(vk::F7);
  EXPECT_EQ(LastMessage(), "読み込みが完了しました");
  EXPECT_EQ(FamilyBytes(base + "old/"), saved);
  EnvRecord loaded{};
  EnvLoadResult result;
  LoadEnv(folder.path(), loaded, result);
  EXPECT_FALSE(result.VersionUpdated);  // the program folder's record is current
}

// The program folder, by any path, and a folder it lies in are never emptied.
TEST_F(DataSetScreenTest, TheRunningDataSetCannotBeDeleted) {
  const std::string live = folder.path() + "outer/live/";
  fs::create_directories(live);
  ASSERT_EQ(CopyDataSetTo(folder.path(), live), 11);
  env.DataFolder = live;
  fs::create_directory_symlink(folder.path() + "outer", folder.path() + "link");
  OpenWith({});
  struct Case {
    std::string base, name;
  };
  for (const Case& c : {Case{folder.path() + "outer/", "live"}, Case{folder.path(), "outer"},
                        Case{folder.path() + "link/", "live"}}) {
    SCOPED_TRACE(c.base + c.name);
    services.chosenFolder = c.base;
    Press(vk::F3);
    Select(c.name);
    services.dialogs.AnswerYes();
    Press(vk::F2);
    EXPECT_EQ(screen.StatusText(), kRunningDataSet);
    EXPECT_EQ(Contents(live), 11u);
  }
  EXPECT_TRUE(services.dialogs.Log().empty());  // refused before the question
}

TEST_F(DataSetScreenTest, DeleteAsksThenRemovesTheFolder) {
  OpenWith({"a", "b"});
  ASSERT_TRUE(WriteFileAtomic(base + "b/MRVQDAT.SCN", "x"));
  Select("b");
  services.dialogs.AnswerNo();
  Press(vk::F2);
  EXPECT_TRUE(fs::exists(base + "b/MRVQDAT.SCN"));
  services.dialogs.AnswerYes();
  Press(vk::F2);
  EXPECT_FALSE(fs::exists(base + "b"));
  EXPECT_EQ(manager.Folders(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(services.dialogs.Log().back().text, "データを削除してもいいですか?");
}

TEST_F(DataSetScreenTest, SelectorHandsTheChosenFolderToItsOpener) {
  OpenWith({"show"});
  EXPECT_EQ(Press(vk::Return), handler::None);  // save/load mode: Enter does nothing
  EXPECT_TRUE(manager.IsOpen());
  Press(vk::Escape);

  windows.SetClosingCode(0);
  ASSERT_TRUE(manager.Open(&mainWindow, DataSetMode::Select));
  Select("show");
  EXPECT_EQ(Press(vk::Return), handler::Closed);
  EXPECT_EQ(windows.ClosingCode(), kClosingDataSetSelector);
  EXPECT_EQ(manager.SelectedFolder(), base + "show/");

  windows.SetClosingCode(0);
  ASSERT_TRUE(manager.Open(&mainWindow, DataSetMode::Select));
  EXPECT_EQ(manager.SelectedFolder(), "");
  EXPECT_EQ(Press(vk::F12), handler::Closed);
  EXPECT_EQ(windows.ClosingCode(), kClosingDataSetSelector);
  EXPECT_EQ(manager.SelectedFolder(), "");
}

TEST_F(DataSetScreenTest, BaseFolderFromTheBrowserStaysUntilDefaultIsChosen) {
  OpenWith({"x"});
  fs::create_directories(folder.path() + "elsewhere/y");
  services.chosenFolder = folder.path() + "elsewhere";
  Press(vk::F3);
  EXPECT_EQ(manager.BaseFolder(), folder.path() + "elsewhere/");
  EXPECT_EQ(manager.Folders(), (std::vector<std::string>{"y"}));
  Press(vk::F12);
  ASSERT_TRUE(manager.Open(&mainWindow, DataSetMode::SaveLoad));
  EXPECT_EQ(manager.BaseFolder(), folder.path() + "elsewhere/");
  Press(vk::F4);
  EXPECT_EQ(manager.BaseFolder(), base);
  EXPECT_EQ(manager.Folders(), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace qzt
