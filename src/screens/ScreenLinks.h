#pragma once
// How the editors, the reference lists and the data-set manager open one another without
// knowing each other's classes. Every screen opened here is a child window stacked on
// `parent`; when it closes it leaves its closing code with the window manager (scene list
// 500, chase list 600, data-set selector 1000) and the opener, reactivated with key 0, reads
// the choice below. The application's screen bundle provides the real links; screen tests
// provide their own.
#include <string>

#include "ui/ChWindow.h"

namespace qzt {

inline constexpr int kClosingSceneList = 500;
inline constexpr int kClosingChaseList = 600;
inline constexpr int kClosingDataSetSelector = 1000;

class ScreenLinks {
 public:
  virtual ~ScreenLinks() = default;

  // The scene editor on a scene slot (-1: no scene yet); refused while it is open.
  virtual void OpenSceneEditor(ChWindow* parent, int sceneSlot) = 0;
  // The chase editor on a chase index (0..199); refused while it is open.
  virtual void OpenChaseEditor(ChWindow* parent, int chase) = 0;

  virtual void OpenSceneList(ChWindow* parent) = 0;
  // The scene slot chosen in the last scene list, or -1.
  virtual int SceneListChoice() const = 0;
  virtual void OpenChaseList(ChWindow* parent) = 0;
  // The chase index chosen in the last chase list, or -1.
  virtual int ChaseListChoice() const = 0;

  // The data-set manager in its selector mode.
  virtual void OpenDataSetSelector(ChWindow* parent) = 0;
  // The folder chosen in the last selector (full path with a trailing '/'), or empty.
  virtual std::string SelectedDataSetFolder() const = 0;
};

}  // namespace qzt
