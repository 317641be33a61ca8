#pragma once
// What the scene editor and the desktop's two colour tools (the palette and the gradation
// dialog) tell each other. The tools are shown without blocking the editor: the editor
// hands them their stored settings when it opens one, and reads their state on every
// refresh; a tool that closed reports that once.
#include <string>

#include "screens/editors/SceneColorMath.h"
#include "showdata/DialogPlacement.h"

namespace qzt {

enum class ColorTool { Palette, Gradation };

enum class ColorToolPhase {
  Hidden,        // not shown (or its closing was already reported)
  Shown,         // open: the editor applies its colour on every refresh
  ClosedOk,      // closed with OK, reported once
  ClosedCancel,  // closed with Cancel, reported once
};

// Channel ranges are 0-based first and last indexes, as the settings keep them.
struct PaletteToolSettings {
  bool bit16 = false;
  int interval = 3;
  int first = 0;
  int last = 511;
  std::string imagePath;  // the user palette picture (absolute), empty for none
  int displaySize = 320;  // pixels of the palette area's longer side
  DialogPlacement placement;  // where the dialog stood last
  bool placed = false;        // placement holds a stored position
};

struct PaletteToolState {
  ColorToolPhase phase = ColorToolPhase::Hidden;
  RgbColor output;  // the picked colour after the brightness slider
  PaletteToolSettings settings;
  bool imageChanged = false;  // the operator chose another picture (settings.imagePath)
};

struct GradationToolSettings {
  int mode = static_cast<int>(GradationMode::TwoColorSymmetric);
  int first = 0;
  int last = 511;
  DialogPlacement placement;
  bool placed = false;
};

struct GradationToolState {
  ColorToolPhase phase = ColorToolPhase::Hidden;
  GradationSettings colors;
  int stripWidth = 256;  // pixels of the strip the fixtures are spread over
  GradationToolSettings settings;
};

}  // namespace qzt
