#pragma once
// The chase editor " チェイスの編集": picks a chase, names it, builds and edits its step
// list, and tries it on the live output. The scene of the step under the cursor is shown on
// scene part A at once. Every rewrite of the step array happens with the engine mutex held,
// so a chase the engine plays is never seen half rewritten. Closing writes the CHS file and
// hands the test times back to the settings.
//
// The reference lists and the scene editor are reached through ScreenLinks; without links
// those keys do nothing.
#include <string>
#include <string_view>

#include "engine/Curve.h"
#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

class ScreenLinks;

inline constexpr const char* kChaseEditorTitle = " チェイスの編集";
inline constexpr int kChaseEditorHelp = 1016;

inline constexpr const char* kChaseKeysNoChase = "ﾁｪｲｽNo|$ 一覧|$$$$$$$ヘルプ|メﾆｭｰ";
inline constexpr const char* kChaseKeys =
    "ﾁｪｲｽNo| 名前| 一覧| ｼｰﾝ参| 逆順| ｸﾘｱ| 複写| ｼｰﾝ編|テスト| 連番|ヘルプ|メﾆｭｰ";
inline constexpr const char* kChaseShiftKeys = "$$$$ 選択| 確定|切取り| 貼付";
inline constexpr const char* kChaseTestKeys = "ｽﾃｯﾌﾟT| ｸﾛｽT|カーブ|$ 開始| 停止|$$$$ヘルプ|メﾆｭｰ";
inline constexpr const char* kChaseCurveKeys = " ﾉｰﾏﾙ|A ｶｰﾌﾞ|C ｶｰﾌﾞ|S ｶｰﾌﾞ|重ｶｰﾌﾞ";

inline constexpr const char* kAskReverseSteps = "ステップを逆順にしますか?";
inline constexpr const char* kAskClearSteps = "全ステップをクリアしますか?";
inline constexpr const char* kAskCutBlock = "  指定範囲切取り ?  ";
inline constexpr const char* kCopyChasePrompt = "複写チェイス番号=";
inline constexpr const char* kFirstScenePrompt = "先頭シーン番号=";
inline constexpr const char* kBadSceneNumber = "不正なシーン番号です";
inline constexpr const char* kNoBlock = "範囲が未指定です";
inline constexpr const char* kTooManySteps = "最大行数を超過";
inline constexpr const char* kChaseSaveFailed = "保存に失敗しました";

namespace chaselayout {
constexpr int HeaderRow = 1;
constexpr int HeadsRow = 2;
constexpr int FirstStepRow = 3;
constexpr int StepWidth = 38;   // columns 1..38 of the window
constexpr int RuleColumn = 39;
constexpr int MonitorColumn = 40;
constexpr int MonitorRows = 51;  // ten channels a row
constexpr int TestColumn = 41;  // the test settings in the header row
}  // namespace chaselayout

class ChaseEditor {
 public:
  explicit ChaseEditor(ScreenContext& context, ScreenLinks* links = nullptr);
  ChaseEditor(const ChaseEditor&) = delete;
  ChaseEditor& operator=(const ChaseEditor&) = delete;

  void SetLinks(ScreenLinks* links) { links_ = links; }

  // Opens on a chase index 0..199 (-1: none chosen yet). Refused while open.
  void Open(ChWindow* parent, int chase);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  int CurrentChase() const { return chase_; }
  int CursorStep() const { return list_.Index(); }
  bool InTestMode() const { return testMode_; }
  bool InCurveChoice() const { return curveChoice_; }
  int TestStepTicks() const { return stepTicks_; }
  int TestCrossTicks() const { return crossTicks_; }
  CurveCode TestCurve() const { return curve_; }
  int BlockState() const { return blockState_; }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();
  // Blackout, the test times back to the settings, the CHS file written, the window closed.
  int Close();

 private:
  // keys
  int EditKey(int key, ShiftState shift);
  int BlockKey(int key);
  int TestKey(int key, ShiftState shift);
  void Reactivated();
  void AskChaseNumber();
  void AskName();
  void AskCopySource();
  void AskSceneSeries();
  void AskSceneNumber(int digit);
  void OpenSceneList();
  void OpenChaseList();
  void AskStepTime();
  void AskCrossTime();

  // block
  void CopyBlock();
  void CutBlock();
  void PasteBlock();
  int BlockLow() const;
  int BlockHigh() const;

  // the chase
  ChaseRecord* Current();
  int StepCount() const;
  void SetCurrentChase(int chase);
  void InsertAtCursor(int slot);
  void StepsChanged();
  template <class F>
  void Rewrite(F&& f);
  void Preview(bool force = false);
  void FollowBlockEnd();

  // questions: the key bar stays the question's while one is open
  LineInputResult AskLine(const LineInputRequest& request);
  bool ConfirmOk(std::string_view question);

  // drawing
  void Draw();
  void DrawHeader();
  void DrawSteps();
  void DrawMonitor();
  void DrawKeyBar();
  void Put(int dx, int dy, std::string_view utf8, int fg, int bg);
  int PlayingStep();

  ScreenContext& ctx_;
  ScreenLinks* links_;
  ChWindow window_;
  ChList list_;
  ChList monitor_;
  bool open_ = false;
  int chase_ = -1;
  int stepTicks_ = 0;
  int crossTicks_ = 0;
  CurveCode curve_ = 'N';
  bool testMode_ = false;
  bool curveChoice_ = false;
  bool shiftHeld_ = false;
  int asking_ = 0;  // questions open
  // The window this editor opened over itself: only its closing code is acted on.
  enum class Child { None, SceneList, ChaseList, SceneEditor };
  Child child_ = Child::None;
  // Block: 0 none, 1 selecting (in blockChase_, from blockFirst_ to blockEnd_), 2 copied
  // (copyFirst_ .. copyFirst_ + copyCount_ - 1 of the clipboard).
  int blockState_ = 0;
  int blockChase_ = -1;
  int blockFirst_ = 0;
  int blockEnd_ = 0;
  int copyFirst_ = 0;
  int copyCount_ = 0;
};

// The step array is rewritten with the engine mutex held.
template <class F>
void ChaseEditor::Rewrite(F&& f) {
  ChaseRecord* chase = Current();
  if (!chase) return;
  ctx_.engine.WithLock([&](Composition&) { f(*chase); });
  StepsChanged();
}

}  // namespace qzt
