#include "screens/MainMenu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "RunScreenFixture.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

class RecordingActions : public MainMenuActions {
 public:
  void OpenSceneEditor() override { opened.push_back(1001); }
  void OpenRunScreen(int clock) override { opened.push_back(clock); }
  void OpenTimeTableRunScreen() override { opened.push_back(8); }
  void OpenEventResponseScreen() override { opened.push_back(100); }
  void OpenAnnualTimerEditor() override { opened.push_back(4); }
  void OpenCueEditor() override { opened.push_back(3000); }
  void OpenChaseEditor() override { opened.push_back(2); }
  void OpenDataSetManager() override { opened.push_back(200); }
  void OpenOutputSettings(OutputTable table) override { opened.push_back(300 + static_cast<int>(table)); }
  void OpenTimecodeGeneratorScreen() override { opened.push_back(305); }
  void OpenSoundFileScreen() override { opened.push_back(306); }
  void OpenRecorderScreen() override { opened.push_back(307); }
  void OpenSystemSettings() override { opened.push_back(400); }
  void RequestQuit() override {}
  std::vector<int> opened;
};

// The desktop answers the file dialog and the text query from the test.
class MenuServices : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
    lastDialog = request;
    return savePath;
  }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return text; }
  int ShowDesktopMenu(const std::vector<DesktopMenuItem>& items, int) override {
    menus.push_back(items);
    return menuChoice;
  }
  void OpenWithEditor(const std::string& editor, const std::string& file) override {
    editorRuns.push_back(editor + " " + file);
  }
  std::optional<std::string> savePath;
  std::optional<std::string> text;
  FileDialogRequest lastDialog;
  int menuChoice = -1;
  std::vector<std::vector<DesktopMenuItem>> menus;
  std::vector<std::string> editorRuns;
};

class MainMenuTest : public ::testing::Test, public RunScreenFixture {
 protected:
  MainMenuTest()
      : menuServices(screen),
        menuContext{screen, windows, menuServices, *data, env, engine, runner, cueActions, schedule, mailbox},
        menu(menuContext, mainWindow, actions) {}
  bool Logged(const std::string& text) const {
    for (const auto& r : menuServices.dialogs.Log())
      if (r.text == text) return true;
    return false;
  }

  MenuServices menuServices;
  ScreenContext menuContext;
  RecordingActions actions;
  MainMenu menu;
};

TEST_F(MainMenuTest, PagesSwitchAndOpenTheirScreens) {
  menu.InstallPage(1);
  EXPECT_EQ(Press(vk::Escape), handler::None);
  EXPECT_EQ(Press(vk::F5), handler::None);
  EXPECT_EQ(Press(vk::F7), handler::None);
  EXPECT_EQ(Press(vk::F8), handler::None);
  EXPECT_EQ(Press(vk::F4), handler::None);
  EXPECT_EQ(Press(vk::F3), handler::None);
  EXPECT_EQ(Press(vk::F2), handler::None);
  EXPECT_EQ(Press(vk::F1), handler::None);
  EXPECT_EQ(actions.opened, (std::vector<int>{1, 3, 8, 4, 3000, 2, 1001}));
  EXPECT_EQ(Press(vk::F9), -102);
  EXPECT_EQ(Press(vk::F10), handler::MainMenuPage3);
  EXPECT_EQ(Press(vk::F12), handler::Quit);
  Press(vk::F11);
  menu.InstallPage(2);
  Press(vk::F11);
  Press(vk::F5);
  EXPECT_EQ(actions.opened.back(), 100);
  Press(vk::F2);
  Press(vk::F3);
  Press(vk::F4);
  EXPECT_EQ(actions.opened, (std::vector<int>{1, 3, 8, 4, 3000, 2, 1001, 100, 300, 301, 302}));
  EXPECT_EQ(Press(vk::Escape), handler::MainMenuPage1);
  menu.InstallPage(3);
  Press(vk::F5);
  EXPECT_EQ(actions.opened.back(), 305);  // the time-code generator
  Press(vk::F3);
  EXPECT_EQ(actions.opened.back(), 306);  // sound files
  Press(vk::F4);
  EXPECT_EQ(actions.opened.back(), 307);  // DMX recordings
  Press(vk::F11);
  EXPECT_EQ(Press(vk::F12), handler::MainMenuPage1);
  EXPECT_EQ(menuServices.helpContexts, (std::vector<int>{kHelpContents, kHelpSettingsPage, kHelpOtherPage}));
}

TEST_F(MainMenuTest, DataMenuOffersAndOpensTheDataSetManager) {
  menu.InstallPage(3);
  menuServices.menuChoice = 1;  // the first item
  Press(vk::F1);
  ASSERT_EQ(menuServices.menus.size(), 1u);
  const DesktopMenuItem& first = menuServices.menus[0].front();
  EXPECT_EQ(first.caption, "データの保存/読み込み...");
  EXPECT_TRUE(first.enabled);
  EXPECT_EQ(actions.opened, (std::vector<int>{200}));
}

TEST_F(MainMenuTest, Page2F1OpensTheSystemSettingsAndKeepsThePage) {
  menu.InstallPage(2);
  screen.ShowStatus("");
  EXPECT_EQ(Press(vk::F1), handler::None);
  EXPECT_EQ(actions.opened, (std::vector<int>{400}));
  EXPECT_EQ(screen.StatusText(), "");  // no "not built yet" any more
  EXPECT_EQ(menu.Page(), 2);
  menu.InstallPage(3);
  screen.ShowStatus("x");
  Press(vk::F2);  // an empty key: the page's first step empties the status line
  EXPECT_EQ(screen.StatusText(), "");
  EXPECT_EQ(actions.opened.size(), 1u);
}

TEST_F(MainMenuTest, ReportIsWrittenToTheChosenFileAndOpenedWithTheEditor) {
  menuServices.savePath = folder.Path("scenes.txt");
  env.Editor = "xdg-open";
  menu.WriteReport(0);
  EXPECT_EQ(menuServices.lastDialog.title, "シーン名一覧のレポート出力");
  EXPECT_EQ(menuServices.lastDialog.defaultExt, "TXT");
  auto bytes = ReadWholeFile(*menuServices.savePath);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->substr(0, 12), Utf8ToSjis("シーン名一覧"));
  EXPECT_TRUE(Logged("レポートファイルを出力しました"));
  EXPECT_EQ(menuServices.editorRuns, (std::vector<std::string>{"xdg-open " + *menuServices.savePath}));

  menuServices.savePath.reset();  // cancelled: nothing written, nothing said
  menuServices.dialogs = ScriptedDialogs(&screen);
  menu.WriteReport(4);
  EXPECT_TRUE(menuServices.dialogs.Log().empty());
}

TEST_F(MainMenuTest, CueReportHasTheChasePartsOfTheSettingAndRefusalsAreJapanese) {
  MakeProgram(0, {10});
  env.ExChasePart = true;
  menuServices.savePath = folder.Path("cue1.txt");
  menu.WriteReport(100);
  const std::string bytes = ReadWholeFile(*menuServices.savePath).value_or("");
  EXPECT_NE(bytes.find("sABCDE cABCDE\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("  |||||  |||||\r\n"), std::string::npos);  // chase parts D and E

  menuServices.dialogs = ScriptedDialogs(&screen);
  menuServices.savePath = folder.Path("no-such-folder/cue1.txt");
  menu.WriteReport(100);
  EXPECT_EQ(screen.StatusText(), "レポートファイルの出力に失敗しました: " + *menuServices.savePath);
  EXPECT_TRUE(menuServices.dialogs.Log().empty());
}

TEST_F(MainMenuTest, OneCueProgramIsClearedOnlyForAValidNumberAndAYes) {
  MakeProgram(1, {10, 20, 30});
  menuServices.text = "9";
  menu.InitialiseOneCueProgram();
  EXPECT_EQ(screen.StatusText(), "不正なプログラムNo.です");
  EXPECT_EQ(data->CueProgramSize(1), 3);

  menuServices.text = "2";
  menuServices.dialogs.AnswerNo();
  menu.InitialiseOneCueProgram();
  EXPECT_EQ(data->CueProgramSize(1), 3);

  menuServices.dialogs.AnswerYes();
  menu.InitialiseOneCueProgram();
  EXPECT_EQ(data->CueProgramSize(1), 1);  // cleared: the one blank line
  EXPECT_TRUE(Logged("キュー2を消去・初期化しますか?"));
  EXPECT_TRUE(Logged("キュー・プログラム2を初期化しました"));
}

// A cue file that cannot be written is said on the status line, never reported as done.
TEST_F(MainMenuTest, AFailedCueSaveIsNotReportedAsDone) {
  std::filesystem::create_directory(DataFilePath(folder.path(), DataFile::Cue));
  menuServices.text = "1";
  menuServices.dialogs.AnswerYes();
  menu.InitialiseOneCueProgram();
  EXPECT_EQ(screen.StatusText(), "保存に失敗しました");
  menuServices.dialogs.AnswerYes();
  menu.InitialiseAllCuePrograms();
  EXPECT_EQ(screen.StatusText(), "保存に失敗しました");
  ASSERT_TRUE(menuServices.dialogs.ScriptUsedUp());
  EXPECT_FALSE(Logged("キュー・プログラム1を初期化しました"));
  EXPECT_FALSE(Logged("全キュー・プログラムを初期化しました"));
}

// The ENV record keeps the last manual run, not the run that happens to be current.
TEST_F(MainMenuTest, InitialiseAllWritesTheLastManualRunIntoTheEnvRecord) {
  runner.Saved() = SavedRun{1, 2, 3, 1};
  CueRunnerState& s = runner.State();  // left by a time-table row's run
  s.Program = 0;
  s.TopCue = 5;
  s.EndCue = 6;
  s.Mode = 2;
  menuServices.dialogs.AnswerYes();
  menuServices.dialogs.AnswerYes();
  menu.InitialiseAllData();
  ASSERT_TRUE(menuServices.dialogs.ScriptUsedUp());
  const LastRunParams kept = env.Env.LastRun;  // a copy: the record's fields are packed
  EXPECT_EQ(kept.Program, 1);
  EXPECT_EQ(kept.TopLine, 2);
  EXPECT_EQ(kept.EndLine, 3);
  EXPECT_EQ(kept.RunMode, 1);
}

TEST_F(MainMenuTest, AFailedInitialisationNamesTheFileItCouldNotWrite) {
  const std::string scenes = folder.Path("MRVQDAT.SCN");
  std::filesystem::create_directory(scenes);
  menuServices.dialogs.AnswerYes();  // asked twice
  menuServices.dialogs.AnswerYes();
  menu.InitialiseAllData();
  EXPECT_EQ(screen.StatusText(), "保存に失敗しました: " + scenes);
  // All or nothing: with one table unwritable, no table of the new set takes its place.
  EXPECT_FALSE(FileExists(folder.Path("MRVQDAT.CHS")));
  EXPECT_FALSE(Logged("データを初期化しました")) << "a failure is not reported as done";
}

TEST_F(MainMenuTest, FontSizeLimits) {
  screen.SetFontSize(14);
  EXPECT_TRUE(menu.CanReduceFont());
  screen.SetFontSize(12);
  EXPECT_FALSE(menu.CanReduceFont());
  screen.SetFontSize(34);  // a 1920-pixel desktop allows 36
  EXPECT_TRUE(menu.CanEnlargeFont());
  menu.ChangeFontSize(+2);
  EXPECT_EQ(screen.FontSize(), 36);
  EXPECT_FALSE(menu.CanEnlargeFont());
}

}  // namespace
}  // namespace qzt
