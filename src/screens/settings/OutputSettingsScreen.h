#pragma once
// The three output settings screens of the main menu's settings page, one grid of all 512
// channels each: the patch (" パッチの設定"), the channel attributes (" チャンネル属性の
// 設定") and the output limits (" DMX512出力チャンネルの上限設定"). Every change is made
// under the engine lock, so the next composed frame already plays it; the table's files
// are written when the screen closes. One screen object serves all three, so only one of
// them can be open at a time.
#include <memory>
#include <string>

#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

enum class OutputTable { Patch, Attributes, Limits };

inline constexpr const char* kPatchTitle = " パッチの設定";
inline constexpr const char* kAttributeTitle = " チャンネル属性の設定";
inline constexpr const char* kLimitTitle = " DMX512出力チャンネルの上限設定";
inline constexpr int kPatchHelp = 1009;
inline constexpr int kAttributeHelp = 1010;

namespace gridlayout {
constexpr int HeaderRow = 1;  // window rows
constexpr int FirstRow = 2;
constexpr int LabelX = 1;
constexpr int LabelWidth = 14;  // "ｺﾝﾄﾛｰﾙ ch.:%3d"
constexpr int CellsX = LabelX + LabelWidth + 1;
constexpr int GridCellWidth = 5;  // " %3d "
}  // namespace gridlayout

// Channels on one grid row for a screen of this many visible columns.
int GridChannelsPerRow(int visibleColumns);

class OutputSettingsScreen {
 public:
  explicit OutputSettingsScreen(ScreenContext& context);
  ~OutputSettingsScreen();
  OutputSettingsScreen(const OutputSettingsScreen&) = delete;
  OutputSettingsScreen& operator=(const OutputSettingsScreen&) = delete;

  // False (nothing happens) while one of the three is open.
  bool Open(ChWindow* parent, OutputTable table);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }

  int ChannelsPerRow() const { return list_.columns; }
  // The channel (0..511) under the cursor; MoveCursor puts it on one (tests and clicks).
  int CursorChannel() const { return list_.Index(); }
  void MoveCursor(int channel);

  int Key(int key, ShiftState shift);

 private:
  bool PatchKey(int key, int channel);
  bool AttributeKey(int key, int channel);
  bool LimitKey(int key, int channel);
  // A value typed from a digit key, in the cursor's cell; nullopt when cancelled.
  std::optional<int> TypeValue(int key, int min, int max);
  // Writes the table's files and closes (F12, Esc, or the program ending over the screen).
  void Close();
  bool SaveTables();
  void DrawAll();
  void DrawRows();
  void DrawCell(int channel, int pageRow, int column);

  ScreenContext& ctx_;
  ChWindow window_;
  ChList list_;
  OutputTable table_ = OutputTable::Patch;
  bool open_ = false;
  // The tables are copied here under the lock and written from here, so the engine never
  // waits for the disk.
  std::unique_ptr<ShowData> saveCopy_;
};

}  // namespace qzt
