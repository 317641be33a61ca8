// The whole program from the main menu, along the operator's path through the editors: the
// lists and editors each opens are the real ones, their choices come back to the opener, and
// the data-set manager saves the work into a set under DATA, lends that set's folder to the
// cue editor's disk read and loads the set back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "engine/Composition.h"
#include "showdata/DataSetFiles.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

// The program on a fresh folder, its main window shown, and the scene editor opened from it
// on a new scene 21 (typed, then full).
class EditorLinksProgram : public testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<Application>(TestProgramOptions(dir.path()), host);
    app->FormCreate();
    app->FormShow();
    keys().KeyDown(vk::F1, 0);
    scenes = Parts(*app).SceneEditorScreen();
    ASSERT_TRUE(scenes->IsOpen());
    host.dialogs.TypeLine("21");
    keys().KeyDown(vk::F1, 0);
    keys().KeyDown('F', 0);
    slot = Parts(*app).Data().FindScene(21);
    ASSERT_GE(slot, 0);
  }
  EventRouter& keys() { return app->Router(); }

  TempFolder dir;
  ScriptedHost host;
  std::unique_ptr<Application> app;
  SceneEditor* scenes = nullptr;
  int slot = -1;
};

TEST_F(EditorLinksProgram, ASceneGoesThroughTheListsIntoAChaseAndACueAndIsSavedAndLoaded) {
  namespace fs = std::filesystem;
  EventRouter& keys = app->Router();
  ChWindowManager& windows = app->Windows();

  // Scene editor: scene 21 typed (SetUp), then picked again from the scene list.
  host.dialogs.TypeLine("22");  // another scene, so that the list's choice shows
  keys.KeyDown(vk::F1, 0);
  ASSERT_NE(scenes->Slot(), slot);
  keys.KeyDown(vk::F3, 0);
  ASSERT_NE(windows.Active(), scenes->Window()) << "the scene list did not open";
  keys.KeyDown(vk::Return, 0);  // the first entry: scene 21
  EXPECT_EQ(windows.Active(), scenes->Window());
  EXPECT_EQ(scenes->Slot(), slot);
  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());

  // Chase editor: chase 5, its first step from the scene list.
  keys.KeyDown(vk::F2, 0);
  ChaseEditor* chases = Parts(*app).ChaseEditorScreen();
  ASSERT_TRUE(chases->IsOpen());
  host.dialogs.TypeLine("5");
  keys.KeyDown(vk::F1, 0);
  keys.KeyDown(vk::F4, 0);
  ASSERT_FALSE(chases->Window() == windows.Active()) << "the scene list did not open";
  keys.KeyDown(vk::Return, 0);
  const ChaseRecord& chase = Parts(*app).Data().Chases.Records[4];
  ASSERT_EQ(chase.StepCount, 1);
  EXPECT_EQ(PackedCopy(chase.Steps[0]), slot);
  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());

  // Cue editor: a scene line whose first scene comes from the list; the scene editor opens
  // on it from the line and gives the line back.
  keys.KeyDown(vk::F3, 0);
  CueEditor* cues = Parts(*app).CueEditorScreen();
  ASSERT_TRUE(cues->IsOpen());
  cues->MoveCursor(0, 5);
  keys.KeyDown(vk::F1, 0);  // a scene line
  cues->MoveCursor(0, 9);
  keys.KeyDown(vk::F3, 0);
  ASSERT_NE(windows.Active(), cues->Window()) << "the scene list did not open";
  keys.KeyDown(vk::Return, 0);
  ASSERT_EQ(windows.Active(), cues->Window());
  EXPECT_EQ(ParamI16(Parts(*app).Data().Cues.Lines[0][0].Param + 6), slot);
  cues->MoveCursor(0, 9);
  keys.KeyDown(vk::F8, 0);
  ASSERT_TRUE(scenes->IsOpen());
  EXPECT_EQ(scenes->Slot(), slot);
  keys.KeyDown(vk::F12, 0);
  EXPECT_EQ(windows.Active(), cues->Window());
  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());

  // The data menu's manager saves the set into DATA/SHOW.
  const std::string set = dir.path() + "DATA/SHOW/";
  fs::create_directories(set);
  keys.KeyDown(vk::F10, 0);  // page 3
  host.menuChoice = 1;       // the data set's save and load
  keys.KeyDown(vk::F1, 0);
  ASSERT_FALSE(app->MainWindowActive());
  host.dialogs.AnswerYes();
  host.dialogs.TypeLine("公演");
  keys.KeyDown(vk::F5, 0);
  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());
  {
    auto saved = std::make_unique<ShowData>();
    ASSERT_TRUE(LoadScenes(set, *saved));
    ASSERT_TRUE(LoadChases(set, *saved));
    ASSERT_TRUE(LoadCues(set, *saved));
    EXPECT_EQ(saved->FindScene(21), slot);
    EXPECT_EQ(PackedCopy(saved->Chases.Records[4].Steps[0]), slot);
    EXPECT_EQ(ParamI16(saved->Cues.Lines[0][0].Param + 6), slot);
  }

  // The cue editor's disk read takes program 1 back from the saved set through the selector.
  Parts(*app).EngineRef().WithLock([&](Composition&) { Parts(*app).Data().ClearCueProgram(0); });
  ASSERT_NE(PackedCopy(Parts(*app).Data().Cues.Lines[0][0].Type), CueTypeScene);
  keys.KeyDown(vk::F12, 0);  // back to page 1
  keys.KeyDown(vk::F3, 0);
  ASSERT_TRUE(cues->IsOpen());
  keys.KeyDown(vk::F4, shift::Shift);
  ASSERT_NE(windows.Active(), cues->Window()) << "the data-set selector did not open";
  host.dialogs.TypeLine("1");
  host.dialogs.AnswerYes();
  keys.KeyDown(vk::Return, 0);  // the only set: DATA/SHOW
  EXPECT_EQ(windows.Active(), cues->Window());
  EXPECT_EQ(PackedCopy(Parts(*app).Data().Cues.Lines[0][0].Type), CueTypeScene);
  EXPECT_EQ(ParamI16(Parts(*app).Data().Cues.Lines[0][0].Param + 6), slot);
  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());

  // The set loaded back brings the scene again.
  Parts(*app).EngineRef().WithLock([&](Composition&) { Parts(*app).Data().Scenes.Slots[slot].Number = -1; });
  ASSERT_LT(Parts(*app).Data().FindScene(21), 0);
  keys.KeyDown(vk::F10, 0);
  keys.KeyDown(vk::F1, 0);
  host.dialogs.AnswerYes();
  keys.KeyDown(vk::F7, 0);
  keys.KeyDown(vk::F12, 0);
  EXPECT_EQ(Parts(*app).Data().FindScene(21), slot);
  EXPECT_EQ(PackedCopy(Parts(*app).Data().Chases.Records[4].Steps[0]), slot);
  EXPECT_EQ(ReadSjisField(app->Env().Env.DataTitle, kNameWidth), "公演");
  EXPECT_EQ(host.dialogs.Unanswered(), 0);
  app->FormClose();
}

// The scene list opened from the scene editor deletes the very scene the editor is on: the
// editor lets it go, so that neither the next scene change nor the close brings it back.
TEST_F(EditorLinksProgram, ASceneDeletedFromItsEditorsListStaysDeleted) {
  EventRouter& keys = app->Router();
  ChWindowManager& windows = app->Windows();

  keys.KeyDown(vk::F3, 0);
  ASSERT_NE(windows.Active(), scenes->Window()) << "the scene list did not open";
  host.dialogs.AnswerYes();
  keys.KeyDown(vk::F5, 0);  // deletes scene 21, the list's only entry
  keys.KeyDown(vk::Escape, 0);
  ASSERT_EQ(windows.Active(), scenes->Window());
  EXPECT_EQ(scenes->Slot(), -1);

  keys.KeyDown(vk::F12, 0);
  ASSERT_TRUE(app->MainWindowActive());
  EXPECT_LT(Parts(*app).Data().FindScene(21), 0);
  auto onDisk = std::make_unique<ShowData>();
  ASSERT_TRUE(LoadScenes(dir.path(), *onDisk));
  EXPECT_EQ(PackedCopy(onDisk->Scenes.Slots[slot].Number), -1);
  EXPECT_EQ(host.dialogs.Unanswered(), 0);
  app->FormClose();
}

}  // namespace
}  // namespace qzt
