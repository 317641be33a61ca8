#pragma once
// The scene reference "シーンの参照": the used scenes sorted by number, where the scene under
// the cursor is used, and the deletion of a scene nothing uses. Stacked on its opener; Enter
// or Esc close it with the closing code 500 and the chosen slot (or -1) in Choice().
#include <vector>

#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kSceneListTitle = "シーンの参照";
inline constexpr const char* kSceneListKeys = "$$$$ 削除";
inline constexpr const char* kAskDeleteScene = "削除していいですか ?";
inline constexpr const char* kSceneInUse = "使用されています";
inline constexpr const char* kSceneNotFound = "見つかりません";
inline constexpr const char* kSceneSaveFailed = "保存に失敗しました";

class SceneList {
 public:
  explicit SceneList(ScreenContext& context);
  SceneList(const SceneList&) = delete;
  SceneList& operator=(const SceneList&) = delete;

  // Does nothing while the list is open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }
  // The slot chosen when the list last closed, or -1.
  int Choice() const { return choice_; }

  int EntryCount() const { return static_cast<int>(slots_.size()); }
  int SlotAt(int entry) const { return slots_[entry]; }
  int CursorEntry() const { return list_.Index(); }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  void Build();
  int CloseWith(int choice);
  void DeleteUnderCursor();
  void GoToNumber(int key);
  void Draw();
  void DrawEntry(int pageRow);
  int InnerWidth() const { return window_.x2 - window_.x1 - 1; }

  ScreenContext& ctx_;
  ChWindow window_;
  ChList list_;
  std::vector<int> numbers_;  // sorted ascending
  std::vector<int> slots_;    // the slot of each number
  bool open_ = false;
  int choice_ = -1;
};

}  // namespace qzt
