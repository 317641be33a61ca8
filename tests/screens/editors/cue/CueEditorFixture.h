#pragma once
// The cue program editor over the main window, with the desktop scripted, the links to the
// other screens recorded, and keys sent through the key router as the program sends them
// (so a pop-up menu that closes reactivates the editor with key 0).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screens/RunScreenFixture.h"
#include "screens/ScreenLinks.h"
#include "screens/editors/cue/CueEditor.h"
#include "showdata/DataSetFiles.h"
#include "ui/EventRouter.h"
#include "util/FileIo.h"

namespace qzt {

// Records what the editor opens; each "screen" closes at once with the answer set here.
class FakeLinks : public ScreenLinks {
 public:
  explicit FakeLinks(ChWindowManager& windows) : windows_(windows) {}
  void OpenSceneEditor(ChWindow*, int slot) override { calls.push_back("scene-editor " + std::to_string(slot)); }
  void OpenChaseEditor(ChWindow*, int chase) override { calls.push_back("chase-editor " + std::to_string(chase)); }
  void OpenSceneList(ChWindow*) override {
    calls.push_back("scene-list");
    windows_.SetClosingCode(kClosingSceneList);
  }
  int SceneListChoice() const override { return sceneChoice; }
  void OpenChaseList(ChWindow*) override {
    calls.push_back("chase-list");
    windows_.SetClosingCode(kClosingChaseList);
  }
  int ChaseListChoice() const override { return chaseChoice; }
  void OpenDataSetSelector(ChWindow*) override {
    calls.push_back("data-set");
    windows_.SetClosingCode(kClosingDataSetSelector);
  }
  std::string SelectedDataSetFolder() const override { return folder; }

  std::vector<std::string> calls;
  int sceneChoice = -1;
  int chaseChoice = -1;
  std::string folder;

 private:
  ChWindowManager& windows_;
};

class OpenFileServices : public ScriptedServices {
 public:
  using ScriptedServices::ScriptedServices;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
    lastRequest = request;
    return openPath;
  }
  std::optional<std::string> openPath;
  FileDialogRequest lastRequest;
};

class CueEditorFixture : public RunScreenFixture {
 public:
  CueEditorFixture()
      : links(windows),
        fileServices(screen),
        editorContext{screen, windows, fileServices, *data, env, engine, runner, cueActions, schedule, mailbox},
        editor(editorContext, &links),
        router(windows, hooks) {
    // The scene table exists on disk: a new scene is written into it.
    SaveScenes(folder.path(), *data);
  }

  void Open() { editor.Open(&mainWindow); }
  // A key as the key router delivers it.
  void Key(int key, ShiftState shift = shift::None) { router.KeyDown(key, shift); }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) Key(k);
  }
  // A "child screen" that closed: the editor hears key 0 with its closing code.
  void ChildClosed() { editor.Key(handler::ReactivateKey, shift::None); }
  ScriptedDialogs& Ask() { return fileServices.dialogs; }
  CueLine& L(int line, int program = 0) { return data->Cues.Lines[program][line]; }

  // Lines with these cue numbers, one second apart, of the given type.
  void Lines(const std::vector<uint32_t>& cueNos, int16_t type = CueTypeComment, int program = 0) {
    for (std::size_t i = 0; i < cueNos.size(); ++i) {
      CueLine& l = L(static_cast<int>(i), program);
      l.Type = type;
      l.CueNo = cueNos[i];
      l.StartTime = static_cast<uint32_t>(i) * 100;
      std::memset(l.Param, 0, kCueParamWidth);
      l.Param[0] = static_cast<uint8_t>('a' + i);
    }
  }
  std::vector<CueLine> Program(int program = 0) {
    return std::vector<CueLine>(data->Cues.Lines[program], data->Cues.Lines[program] + data->Cues.MaxCues);
  }
  bool SameProgram(const std::vector<CueLine>& lines, int program = 0) {
    return std::memcmp(lines.data(), data->Cues.Lines[program], sizeof(CueLine) * lines.size()) == 0;
  }
  // Line `line` of program `program` as the CUE file holds it.
  CueLine SavedLine(int program, int line) {
    CueLine out{};
    auto bytes = ReadWholeFile(DataFilePath(folder.path(), DataFile::Cue));
    if (!bytes || bytes->size() != kCueFileSizeCompatible) {
      out.Type = -999;  // no file
      return out;
    }
    const std::size_t offset =
        (kLongNameWidth + sizeof(CueLine) * kCueLinesCompatible) * program + kLongNameWidth + sizeof(CueLine) * line;
    std::memcpy(&out, bytes->data() + offset, sizeof out);
    return out;
  }
  std::string Status() const { return screen.StatusText(); }

  FakeLinks links;
  OpenFileServices fileServices;
  ScreenContext editorContext;
  CueEditor editor;
  RouterHooks hooks;
  EventRouter router;
};

}  // namespace qzt
