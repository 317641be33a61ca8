#pragma once
// Where a dialog stood, kept in [General] of the program INI under a key prefix:
// prefix + "Left", "Top", "Width", "Height".
#include <string_view>

namespace qzt {

class IniFile;

struct DialogPlacement {
  int Left = 0;  // the normal (not maximised) rectangle
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Sizeable = false;      // width and height are kept only for a dialog that can be resized
  bool ScalesWithDpi = false;  // the dialog grows with the screen resolution:
  int ScreenDpi = 96;          // its size is stored as at 96 dots per inch
};

// Left and top always; width and height only for a sizeable dialog. False when a write failed.
bool SaveDialogPlacement(IniFile& ini, std::string_view prefix, const DialogPlacement& placement);

// Applies only what is stored: left and top when present, width and height when the dialog
// is sizeable and the stored value is greater than 0. True when anything was applied.
bool RestoreDialogPlacement(const IniFile& ini, std::string_view prefix, DialogPlacement& placement);

}  // namespace qzt
