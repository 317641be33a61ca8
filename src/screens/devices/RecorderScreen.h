#pragma once
// The DMXHDR management screen " DMXHDRファイルの管理": the recordings of the DMXHDR folder
// on the left, a monitor of the 512 channels on the right. Registers files (copies them into
// the folder), records the input universe into "新規.DAT" and saves it under a name, plays,
// stops and deletes. Every file it writes, moves or deletes stays inside the DMXHDR folder.
#include <string>

#include "screens/ScreenContext.h"
#include "screens/devices/RecorderAccess.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kRecorderTitle = " DMXHDRファイルの管理";
inline constexpr const char* kRecorderKeys = " 登録|$新規録|$ 再生| 停止|$$ 削除|$ヘルプ|メﾆｭｰ";
inline constexpr const char* kRecorderTempName = "新規.DAT";
inline constexpr int kRecorderHelp = 1026;

namespace recorder_text {
inline constexpr const char* BadFile = "不正なデータファイルです";
inline constexpr const char* NameTooLong = "ファイル名が15文字を超えています";
inline constexpr const char* TooManyChannels = "チャンネル数が512以上のデータファイルです";
inline constexpr const char* RegisterFailed = "登録に失敗しました";
inline constexpr const char* DeleteFailed = "削除できません";
inline constexpr const char* DeleteQuestion = "を削除してもいいですか?";
inline constexpr const char* OverwriteQuestion = "上書きしてもよいですか";
}  // namespace recorder_text

class RecorderScreen {
 public:
  RecorderScreen(ScreenContext& context, RecorderAccess& recorder);
  RecorderScreen(const RecorderScreen&) = delete;
  RecorderScreen& operator=(const RecorderScreen&) = delete;

  // Does nothing while the screen is open.
  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  ChWindow* Window() { return open_ ? &window_ : nullptr; }
  // The text of the main window's status panel while this screen is active.
  std::string PanelText() const;

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);
  int Refresh();

  int SelectedRow() const { return list_.row + list_.top; }
  int MonitorTop() const { return monitorTop_; }

 private:
  std::string Folder() const;  // program folder + "DMXHDR/"
  bool HasSelection() const;
  const std::string& SelectedName() const;
  void Register();
  void NewRecording();
  void Play();
  void Stop();
  void SaveStep();
  void Delete();
  int Close();
  void Rescan();
  bool ScrollMonitor(int key);

  void DrawAll();
  void DrawList();
  void DrawMonitor();
  void DrawStatus();
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);
  int PageRows() const { return window_.height - 5; }

  ScreenContext& ctx_;
  RecorderAccess& recorder_;
  ChWindow window_;
  ChList list_;
  bool open_ = false;
  int monitorTop_ = 0;  // first monitor row shown (10 channels a row)
  std::string tempPath_;
};

}  // namespace qzt
