#pragma once
// The scene editor " シーンの編集": the 512 levels of one scene as a grid of channels, typed
// as percentages or as 0..255, with blocks, a clipboard, scaling, capture from the DMX
// input, the two colour tools and the derived scenes (next number, copies, shifted series).
// While it is open the levels being edited are on scene part A, so the stage shows them;
// every change of scene and the close write the edited record to the SCN file at once.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Composition.h"
#include "screens/ScreenContext.h"
#include "screens/ScreenLinks.h"
#include "ui/ChList.h"
#include "ui/ChPopupMenu.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kSceneEditorTitle = " シーンの編集";
inline constexpr int kSceneEditorHelp = 1015;
inline constexpr int kDisplayMenuClosingCode = 100;

namespace scenemsg {
inline constexpr const char* TableFull = "これ以上登録できません";
inline constexpr const char* NoMoreNumbers = "もう登録できません";
inline constexpr const char* NoSuchScene = "シーンがありません";
inline constexpr const char* Recorded = "記録しました";
inline constexpr const char* Done = "完了しました";
inline constexpr const char* NoRange = "範囲が未指定です";
inline constexpr const char* AskOverwriteNext = "既存の次シーンを上書きしていいですか?";
inline constexpr const char* CaptureReplace = "外部入力(DMX)を取り込み中";
inline constexpr const char* CapturePickUp = "外部入力(DMX)により修正中";
inline constexpr const char* NoInput = "DMX入力がありません";
inline constexpr const char* PaletteShown = "パレット参照中";
inline constexpr const char* GradationShown = "グラデーション設定中";
inline constexpr const char* SaveFailed = "保存に失敗しました";
}  // namespace scenemsg

enum class CaptureMode { Off, Replace, PickUp };

struct LevelBlock {
  bool active = false;
  int first = 0;  // item indexes, first <= last
  int last = 0;
  int Count() const { return last - first + 1; }
};

// Levels copied with Shift+F6; kept while the program runs.
struct LevelClipboard {
  std::array<uint8_t, kChannels> levels{};
  int count = 0;  // 0 = empty
};

class SceneEditor {
 public:
  // `links` opens the scene list; it may be null, and then the list key shows nothing.
  SceneEditor(ScreenContext& context, ScreenLinks* links);
  SceneEditor(const SceneEditor&) = delete;
  SceneEditor& operator=(const SceneEditor&) = delete;

  void SetLinks(ScreenLinks* links) { links_ = links; }

  // Refused (false) while the editor is open. Blacks the output out, opens the window over
  // `parent` and, for a slot other than -1, loads that scene.
  bool Open(ChWindow* parent, int slot);
  // Stores the scene, blacks the output out and closes the window.
  void Close();
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  // The window's handlers.
  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

  // Copies the working copy into its slot and writes that record to the SCN file.
  void StoreScene();

  // --- what the editor holds (tests and the benchmark read it) ---
  int Slot() const { return slot_; }
  const SceneRecord& Working() const { return working_; }
  int CursorChannel() const { return list_.Index() + 1; }
  const ChList& List() const { return list_; }
  const LevelBlock& Block() const { return block_; }
  CaptureMode Capture() const { return capture_; }
  int DisplayMode() const;
  bool PercentMode() const;
  const LevelClipboard& Clipboard() const { return clipboard_; }

 private:
  // --- state (SceneEditor.cpp) ---
  void ApplyDisplayMode();
  void LoadSlot(int slot);
  void ClearScene();  // no scene chosen
  void ReloadWorking();
  // find-or-create `number` and load it; false (with the message) when the table refuses.
  bool GoToNumber(int number, const char* failure);
  bool SceneChosen() const { return slot_ >= 0; }
  void Preview();
  void RefreshCapture();
  void RefreshColorTools();
  // Writes one slot of the table under the engine lock, then to the file.
  void PutSlot(int slot, const SceneRecord& record);

  LineInputResult AskLine(const LineInputRequest& request);
  void InitWindow(ChWindow* parent);

  // --- keys (SceneEditorKeys.cpp) ---
  int CaptureKey(int key);
  int PlainKey(int key);
  int ShiftedKey(int key);
  int Reactivated();
  void CursorMoved(int oldIndex);
  void SetLevel(int level, bool advance);
  void StepLevels(bool up);
  void TypeLevel(int digitKey);
  void AskSceneNumber();
  void AskName();
  void OpenSceneList();
  void StartCapture(CaptureMode mode);
  void OpenDisplayMenu();
  void OpenPalette();
  void OpenGradation();

  // --- derived scenes and the clipboard (SceneEditorSeries.cpp) ---
  void NextNumber(int delta);
  void CopyFrom();
  void CopyToNext();
  void ShiftedSeries();
  void ScaleLevels();
  void CopyBlock();
  void PasteClipboard();
  bool MayOverwriteNext(int number);

  // --- drawing (SceneEditorDraw.cpp) ---
  void DrawAll();
  void DrawHeader();
  void DrawColumnHeader();
  void DrawGrid();
  void DrawKeyBar();
  int CellWidth() const { return PercentMode() ? 3 : 4; }
  int InputRow() const { return window_.y2 - 1; }
  void Message(const char* text) { ctx_.screen.ShowStatus(text); }
  void Refuse(const char* text) { ctx_.screen.ShowStatusBeep(text); }

  ScreenContext& ctx_;
  ScreenLinks* links_;
  ChWindow window_;
  ChList list_;
  ChPopupMenu menu_;
  bool open_ = false;
  bool menuOpen_ = false;  // our display menu is over the editor
  bool listOpen_ = false;  // the scene list is over the editor
  bool shiftHeld_ = false;

  int slot_ = -1;
  SceneRecord working_{};
  LevelBlock block_;
  CaptureMode capture_ = CaptureMode::Off;
  std::array<bool, kChannels> pickedUp_{};
  bool paletteShown_ = false;
  bool gradationShown_ = false;

  // Kept across closing and opening: the editor lives as long as the program.
  LevelClipboard clipboard_;
  LevelFrame lastInput_{};
  bool haveLastInput_ = false;
  bool asking_ = false;  // a line input is shown: the key bar is the input's
};

}  // namespace qzt
