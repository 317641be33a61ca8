#pragma once
// The sound file screen " サウンドファイルの管理": registers sound files into the SOUND
// folder, plays one to check it, and deletes them. Its commands go to the sound device
// directly from the main thread.
#include <string>

#include "engine/sound/MciSender.h"
#include "screens/ScreenContext.h"
#include "ui/ChList.h"
#include "ui/ChWindow.h"

namespace qzt {

inline constexpr const char* kSoundFileTitle = " サウンドファイルの管理";
inline constexpr const char* kSoundFileKeyBar = " 登録|$$$ 再生| 停止|$$ 削除|$ヘルプ|メﾆｭｰ";
inline constexpr int kSoundFileHelp = 1025;
inline constexpr int kSoundNameMaxBytes = 16;  // in Shift-JIS, extension included

class SoundFileScreen {
 public:
  SoundFileScreen(ScreenContext& context, MciSender& mci);
  SoundFileScreen(const SoundFileScreen&) = delete;
  SoundFileScreen& operator=(const SoundFileScreen&) = delete;

  void Open(ChWindow* parent);
  bool IsOpen() const { return open_; }
  bool Playing() const { return playing_; }
  int SelectedRow() const { return list_.row + list_.top; }

  int Key(int key, ShiftState shift);
  int Mouse(int column, int row, MouseButton button, ShiftState shift);

 private:
  void Register();
  void Play();
  void Stop();
  void Delete();
  int Close();
  void Rescan();
  bool HasSelection() const;
  std::string SoundPath(const std::string& name) const;

  void DrawAll();
  void DrawRows();
  void DrawError();
  void Put(int dx, int dy, const std::string& utf8, int fg, int bg);
  int PageRows() const { return window_.y2 - window_.y1 - 5; }

  ScreenContext& ctx_;
  MciSender& mci_;
  ChWindow window_;
  ChList list_;
  bool open_ = false;
  bool playing_ = false;
};

}  // namespace qzt
