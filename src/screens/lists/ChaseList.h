#pragma once
// The chase reference "チェイスの参照": the 200 chases with their names and step counts.
// Stacked on its opener; Enter or Esc close it with the closing code 600 and the chosen
// chase index (or -1) in Choice().
#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kChaseListTitle = "チェイスの参照";
inline constexpr const char* kBadChaseNumber = "不正なチェイスNo.です";

class ChaseList {
 public:
  explicit ChaseList(ScreenContext& context);
  ChaseList(const ChaseList&) = delete;
  ChaseList& operator=(const ChaseList&) = delete;

  // Does nothing while the list is open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }
  // The chase chosen when the list last closed, or -1.
  int Choice() const { return choice_; }
  int CursorChase() const { return list_.Index(); }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

 private:
  int CloseWith(int choice);
  void GoToChase(int key);
  void Draw();
  int InnerWidth() const { return window_.x2 - window_.x1 - 1; }

  ScreenContext& ctx_;
  ChWindow window_;
  ChList list_;
  bool open_ = false;
  int choice_ = -1;
};

}  // namespace qzt
