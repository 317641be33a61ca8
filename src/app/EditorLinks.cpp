#include "app/EditorLinks.h"

namespace qzt {

void EditorLinks::OpenSceneEditor(ChWindow* parent, int sceneSlot) { scenes_.Open(parent, sceneSlot); }
void EditorLinks::OpenChaseEditor(ChWindow* parent, int chase) { chases_.Open(parent, chase); }

void EditorLinks::OpenSceneList(ChWindow* parent) { lists_.OpenSceneList(parent); }
int EditorLinks::SceneListChoice() const { return lists_.SceneListChoice(); }
void EditorLinks::OpenChaseList(ChWindow* parent) { lists_.OpenChaseList(parent); }
int EditorLinks::ChaseListChoice() const { return lists_.ChaseListChoice(); }

void EditorLinks::OpenDataSetSelector(ChWindow* parent) {
  dataSets_.Open(parent, DataSetMode::Select);
}
std::string EditorLinks::SelectedDataSetFolder() const { return dataSets_.SelectedFolder(); }

}  // namespace qzt
