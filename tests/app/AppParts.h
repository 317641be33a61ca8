#pragma once
// How tests reach the parts of a running application core. Application keeps its stacks
// private and names this class as its one friend: the program then carries no accessor that
// only tests call, and a test that needs another part adds it here, not to the program.
// Valid from FormCreate on, for as long as the application lives.
#include "app/Application.h"

namespace qzt {

class AppParts {
 public:
  explicit AppParts(Application& app) : app_(app) {}

  Engine& EngineRef() { return *app_.engine_.engine; }
  ShowData& Data() { return *app_.engine_.data; }
  EngineMailbox& Mailbox() { return app_.engine_.mailbox; }

  TArtnetThread* Artnet() { return app_.devices_.artnet.get(); }  // null without the node
  OlaPorts* Ola() { return app_.devices_.ola.get(); }
  TimecodeUnit& Timecode() { return *app_.devices_.timecode; }
  const SoundPlayer& SoundPlayerRef() { return app_.devices_.sound->Player(); }
  Devices& VenueDevices() { return *app_.devices_.venue; }
  RemoteDevices* Remote() { return app_.devices_.remote.get(); }

  ScreenContext& Context() { return *app_.screens_.context; }
  SceneEditor* SceneEditorScreen() { return app_.screens_.sceneEditor.get(); }
  ChaseEditor* ChaseEditorScreen() { return app_.screens_.chaseEditor.get(); }
  CueEditor* CueEditorScreen() { return app_.screens_.cueEditor.get(); }
  SystemSettings& Settings() { return *app_.screens_.settings; }

 private:
  Application& app_;
};

inline AppParts Parts(Application& app) { return AppParts(app); }

}  // namespace qzt
