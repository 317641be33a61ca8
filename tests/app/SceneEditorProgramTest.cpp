// The whole program from the main menu: a scene typed in the scene editor reaches the SCN
// file, when the editor closes and when the program closes over it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ScriptedHost.h"
#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "showdata/DataSetFiles.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

SceneRecord ScnRecord(const std::string& folder, int slot) {
  std::ifstream in(DataFilePath(folder, DataFile::Scn), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SceneRecord record{};
  if (bytes.size() == kScnFileSize) std::memcpy(&record, bytes.data() + slot * sizeof record, sizeof record);
  return record;
}

TEST(SceneEditorProgram, ASceneTypedFromTheMainMenuIsInTheScnFile) {
  TempFolder dir;
  ScriptedHost host;
  AppOptions options = TestProgramOptions(dir.path());
  auto app = std::make_unique<Application>(options, host);
  app->FormCreate();
  app->FormShow();
  EventRouter& keys = app->Router();

  keys.KeyDown(vk::F1, 0);  // page 1: the scene editor
  SceneEditor* editor = Parts(*app).SceneEditorScreen();
  ASSERT_TRUE(editor->IsOpen());
  EXPECT_EQ(app->Windows().Active(), editor->Window());
  host.dialogs.TypeLine("21");
  keys.KeyDown(vk::F1, 0);
  host.dialogs.TypeLine("客席");
  keys.KeyDown(vk::F2, 0);
  host.dialogs.TypeLine("100");
  keys.KeyDown(vk::Numpad0 + 1, 0);  // the keypad's digits type as well
  keys.KeyDown('H', 0);
  app->Tick();
  keys.KeyDown(vk::F3, 0);  // the scene list opens over the editor; Esc leaves it unchosen
  EXPECT_NE(app->Windows().Active(), editor->Window());
  keys.KeyDown(vk::Escape, 0);
  EXPECT_EQ(app->Windows().Active(), editor->Window());
  keys.KeyDown(vk::F12, 0);
  EXPECT_FALSE(editor->IsOpen());
  EXPECT_TRUE(app->MainWindowActive());

  const int slot = Parts(*app).Data().FindScene(21);
  ASSERT_GE(slot, 0);
  SceneRecord record = ScnRecord(dir.path(), slot);
  EXPECT_EQ(PackedCopy(record.Number), 21);
  EXPECT_EQ(record.Name, Utf8ToSjis("客席"));
  EXPECT_EQ(record.Levels[0], 255);
  EXPECT_EQ(record.Levels[1], 127);
  EXPECT_EQ(record.Levels[2], 0);

  // The program closing over the editor keeps what was typed.
  keys.KeyDown(vk::F1, 0);
  host.dialogs.TypeLine("21");
  keys.KeyDown(vk::F1, 0);
  keys.KeyDown(vk::Right, 0);
  keys.KeyDown(vk::Right, 0);
  keys.KeyDown('F', 0);
  app->FormClose();
  record = ScnRecord(dir.path(), slot);
  EXPECT_EQ(record.Levels[2], 255);
  EXPECT_EQ(record.Levels[1], 127);
  EXPECT_EQ(host.dialogs.Unanswered(), 0);
}

}  // namespace
}  // namespace qzt
