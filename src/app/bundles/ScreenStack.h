#pragma once
// What the operator sees and works with: the character screen, the window manager with the
// main window, the event router, the screen context and every screen, the editors' links, and
// the system settings the dialog shows. Everything here runs on the main thread.
//
// The application builds the screens at once (Build) once the engine and the devices exist,
// and releases them between the network and the audio parts (see ~Application); the system
// settings go earlier, after the remote devices.
#include <functional>
#include <memory>
#include <string>

#include "app/AppHost.h"
#include "app/CueEditorLive.h"
#include "app/EditorLinks.h"
#include "app/RunPlayback.h"
#include "app/bundles/DeviceStack.h"
#include "app/bundles/EngineStack.h"
#include "app/settings/SystemSettings.h"
#include "screens/CountedServices.h"
#include "screens/MainMenu.h"
#include "screens/RunScreens.h"
#include "screens/ScreenContext.h"
#include "screens/ShowRunScreens.h"
#include "screens/calendar/CalendarEditors.h"
#include "screens/datasets/DataSetScreen.h"
#include "screens/devices/RecorderScreen.h"
#include "screens/devices/SoundFileScreen.h"
#include "screens/devices/TimecodeGeneratorScreen.h"
#include "screens/editors/ChaseEditor.h"
#include "screens/editors/SceneEditor.h"
#include "screens/editors/cue/CueEditor.h"
#include "screens/settings/OutputSettingsScreen.h"
#include "showdata/EnvironmentData.h"
#include "ui/ChScreen.h"
#include "ui/ChWindow.h"
#include "ui/CountedDialogs.h"
#include "ui/EventRouter.h"

namespace qzt {

struct ScreenStack {
  explicit ScreenStack(ScreenServices& desktop) : services(desktop, modals) {}
  ScreenStack(const ScreenStack&) = delete;
  ScreenStack& operator=(const ScreenStack&) = delete;

  // What the run screen shows of the sound and the recorder; outlives the run screen.
  std::unique_ptr<RunPlayback> runPlayback;

  std::unique_ptr<ChScreen> screen;
  std::unique_ptr<ChWindowManager> windows;
  std::unique_ptr<ChWindow> mainWindow;
  std::unique_ptr<EventRouter> router;
  // The screens reach the desktop through these: the tick sees when one of them waits for an
  // answer to a modal question.
  ModalCount modals;
  CountedServices services;
  std::unique_ptr<ScreenContext> context;
  std::unique_ptr<MainMenu> mainMenu;
  std::unique_ptr<ShowRunScreens> runScreens;
  std::unique_ptr<CalendarEditors> calendarEditors;
  std::unique_ptr<CueEditor> cueEditor;
  std::unique_ptr<CueEditorLive> cueEditorLive;
  std::unique_ptr<ChaseEditor> chaseEditor;
  std::unique_ptr<DataSetScreen> dataSets;
  std::unique_ptr<OutputSettingsScreen> outputSettings;
  std::unique_ptr<SceneEditor> sceneEditor;
  // How the editors open one another, the reference lists and the data-set selector.
  std::unique_ptr<EditorLinks> editorLinks;
  std::unique_ptr<TimecodeGeneratorScreen> timecodeScreen;
  std::unique_ptr<RecorderScreen> recorderScreen;  // made when it is first opened
  std::unique_ptr<SoundFileScreen> soundScreen;

  // What the system settings dialog shows and changes; made once the Art-Net node started.
  std::unique_ptr<SystemSettings> settings;

  struct Hooks {
    RouterHooks& router;
    MainMenuActions& menu;
    // After the data-set manager loaded a set.
    std::function<void(const LoadAllResult&)> afterLoad;
  };
  // The screen with the main window open on it, the router, the context and every screen with
  // its links, in this order. The live links of the cue editor ask `devices` whether the node
  // runs, and its port fields how many serial ports are open.
  void Build(AppHost& host, EnvironmentData& env, const std::string& mainTitle, Hooks hooks,
             EngineStack& engine, DeviceStack& devices);
  // Every screen but the settings, in the reverse of the order above; the question counters,
  // which hold nothing but references to the desktop and each other, go with the stack.
  void Release();
};

}  // namespace qzt
