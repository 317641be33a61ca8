#pragma once
// The chase editor over a scripted desktop, with links that open the real reference lists
// and record what would open the scene editor, and a key router that reactivates the editor
// when a list closes.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../RunScreenFixture.h"
#include "screens/ScreenLinks.h"
#include "screens/editors/ChaseEditor.h"
#include "screens/lists/ReferenceLists.h"
#include "ui/EventRouter.h"

namespace qzt {

class FakeScreenLinks : public ScreenLinks {
 public:
  explicit FakeScreenLinks(ScreenContext& context) : lists(context) {}
  void OpenSceneEditor(ChWindow*, int sceneSlot) override { sceneEditorSlots.push_back(sceneSlot); }
  void OpenChaseEditor(ChWindow*, int) override {}
  void OpenSceneList(ChWindow* parent) override { lists.OpenSceneList(parent); }
  int SceneListChoice() const override { return lists.SceneListChoice(); }
  void OpenChaseList(ChWindow* parent) override { lists.OpenChaseList(parent); }
  int ChaseListChoice() const override { return lists.ChaseListChoice(); }
  void OpenDataSetSelector(ChWindow*) override {}
  std::string SelectedDataSetFolder() const override { return {}; }

  ReferenceLists lists;
  std::vector<int> sceneEditorSlots;
};

class ChaseEditorFixture : public RunScreenFixture {
 public:
  ChaseEditorFixture() : links(context), editor(context, &links), router(windows, hooks) {}

  // Scene `number` in `slot`, every level `level`.
  void Scene(int slot, int number, const std::string& name = "", uint8_t level = 100) {
    SceneRecord& s = data->Scenes.Slots[slot];
    s.Number = static_cast<int16_t>(number);
    WriteSjisField(s.Name, kNameWidth, name);
    std::memset(s.Levels, level, kChannels);
  }
  void SetSteps(int chase, const std::vector<int>& slots) {
    ChaseRecord& c = data->Chases.Records[chase];
    std::memset(c.Steps, 0xFF, sizeof c.Steps);
    c.StepCount = static_cast<uint8_t>(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) c.Steps[i] = static_cast<int16_t>(slots[i]);
  }
  std::vector<int> Steps(int chase) const {
    const ChaseRecord& c = data->Chases.Records[chase];
    std::vector<int> out;
    for (int i = 0; i < c.StepCount; ++i) out.push_back(c.Steps[i]);
    return out;
  }
  void Key(int key, ShiftState shift = shift::None) { router.KeyDown(key, shift); }
  void ShiftKey(int key) { Key(key, shift::Shift); }
  void Keys(int key, int times) {
    for (int i = 0; i < times; ++i) Key(key);
  }
  // The step list's text on a page row, columns 1..38 of the window.
  std::string StepRow(int pageRow) {
    ChWindow* w = editor.Window();
    return Text(w->x1 + 1, w->y1 + chaselayout::FirstStepRow + pageRow, chaselayout::StepWidth);
  }
  int PartAScene() {
    return engine.WithLock([](Composition& c) { return c.SceneState(0).Scene1; });
  }
  std::string LastAsked() const {
    const auto& log = services.dialogs.Log();
    return log.empty() ? std::string() : log.back().text;
  }

  FakeScreenLinks links;
  ChaseEditor editor;
  RouterHooks hooks;
  EventRouter router;
};

}  // namespace qzt
