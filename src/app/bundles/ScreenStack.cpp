#include "app/bundles/ScreenStack.h"

#include "ui/ScreenGeometry.h"

namespace qzt {

void ScreenStack::Build(AppHost& host, EnvironmentData& env, const std::string& mainTitle,
                        Hooks hooks, EngineStack& engine, DeviceStack& devices) {
  screen = std::make_unique<ChScreen>();
  screen->LoadColors(env.ProgramIni, host.DesktopWidth());
  screen->SetBeep(env.BeepOn);
  screen->AttachStatusBar(&host);
  windows = std::make_unique<ChWindowManager>(*screen);
  mainWindow = std::make_unique<ChWindow>(*windows);
  mainWindow->Init(nullptr, mainTitle, winstyle::Bare, 0, 0, kGridColumns - 1, kGridRows - 1);
  mainWindow->Open();
  router = std::make_unique<EventRouter>(*windows, hooks.router);
  context = std::make_unique<ScreenContext>(ScreenContext{
      *screen, *windows, services, *engine.data, env, *engine.engine, *engine.runner,
      *engine.cueActions, *engine.schedule, engine.mailbox});
  mainMenu = std::make_unique<MainMenu>(*context, *mainWindow, hooks.menu);
  mainMenu->InstallPage(1);
  runScreens = std::make_unique<ShowRunScreens>(*context);
  runPlayback =
      std::make_unique<RunPlayback>(devices.sound->Player(), *devices.venue->RecorderView);
  runScreens->Run().SetPlaybackSource(runPlayback.get());
  calendarEditors = std::make_unique<CalendarEditors>(*context);
  cueEditor = std::make_unique<CueEditor>(*context, nullptr);
  chaseEditor = std::make_unique<ChaseEditor>(*context);
  dataSets = std::make_unique<DataSetScreen>(*context);
  outputSettings = std::make_unique<OutputSettingsScreen>(*context);
  dataSets->afterLoad = std::move(hooks.afterLoad);
  sceneEditor = std::make_unique<SceneEditor>(*context, nullptr);
  editorLinks = std::make_unique<EditorLinks>(*context, *sceneEditor, *chaseEditor, *dataSets);
  sceneEditor->SetLinks(editorLinks.get());
  chaseEditor->SetLinks(editorLinks.get());
  cueEditor->SetLinks(editorLinks.get());
  // The cue editor's port fields accept the ports up to the highest one opened.
  cueEditor->SetLastOpenPort([&devices] { return devices.venue->Serial.LastOpenPort(); });
  cueEditorLive = std::make_unique<CueEditorLive>(
      *engine.engine, engine.soundRequests, devices.sound->Player(), *devices.timecode,
      *runScreens, *runPlayback, [&devices] { return devices.ArtnetRunning(); });
  cueEditor->SetLiveLinks(cueEditorLive.get());
  timecodeScreen = std::make_unique<TimecodeGeneratorScreen>(*context, *devices.timecode);
  soundScreen = std::make_unique<SoundFileScreen>(*context, devices.sound->Sender());
}

void ScreenStack::Release() {
  soundScreen.reset();
  recorderScreen.reset();
  timecodeScreen.reset();
  editorLinks.reset();
  sceneEditor.reset();
  outputSettings.reset();
  dataSets.reset();
  chaseEditor.reset();
  cueEditorLive.reset();
  cueEditor.reset();
  calendarEditors.reset();
  runScreens.reset();
  mainMenu.reset();
  context.reset();
  router.reset();
  mainWindow.reset();
  windows.reset();
  screen.reset();
  runPlayback.reset();
}

}  // namespace qzt
