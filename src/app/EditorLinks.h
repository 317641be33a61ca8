#pragma once
// The links between the application's editors, the reference lists and the data-set
// manager: one object the application creates once its screens exist and hands to every
// editor. It owns the two reference lists; the editors and the manager stay the
// application's.
#include <string>

#include "screens/ScreenContext.h"
#include "screens/ScreenLinks.h"
#include "screens/datasets/DataSetScreen.h"
#include "screens/editors/ChaseEditor.h"
#include "screens/editors/SceneEditor.h"
#include "screens/lists/ReferenceLists.h"

namespace qzt {

class EditorLinks final : public ScreenLinks {
 public:
  EditorLinks(ScreenContext& context, SceneEditor& scenes, ChaseEditor& chases,
              DataSetScreen& dataSets)
      : lists_(context), scenes_(scenes), chases_(chases), dataSets_(dataSets) {}

  void OpenSceneEditor(ChWindow* parent, int sceneSlot) override;
  void OpenChaseEditor(ChWindow* parent, int chase) override;
  void OpenSceneList(ChWindow* parent) override;
  int SceneListChoice() const override;
  void OpenChaseList(ChWindow* parent) override;
  int ChaseListChoice() const override;
  void OpenDataSetSelector(ChWindow* parent) override;
  std::string SelectedDataSetFolder() const override;

 private:
  ReferenceLists lists_;
  SceneEditor& scenes_;
  ChaseEditor& chases_;
  DataSetScreen& dataSets_;
};

}  // namespace qzt
