#pragma once
// The two reference lists as one piece, for the bundle of screens that implements
// ScreenLinks: it opens them and hands on their choices.
#include "screens/ScreenContext.h"
#include "screens/lists/ChaseList.h"
#include "screens/lists/SceneList.h"

namespace qzt {

class ReferenceLists {
 public:
  explicit ReferenceLists(ScreenContext& context) : scenes_(context), chases_(context) {}

  void OpenSceneList(ChWindow* parent) { scenes_.Open(parent); }
  int SceneListChoice() const { return scenes_.Choice(); }
  void OpenChaseList(ChWindow* parent) { chases_.Open(parent); }
  int ChaseListChoice() const { return chases_.Choice(); }

  SceneList& Scenes() { return scenes_; }
  ChaseList& Chases() { return chases_; }

 private:
  SceneList scenes_;
  ChaseList chases_;
};

}  // namespace qzt
