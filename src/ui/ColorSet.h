#pragma once
// The screen's colours. Screens pick colours by code; the configurable ones are kept in the
// program's INI file, section "Color", as decimal Windows colour values 0x00BBGGRR.
#include <array>
#include <cstdint>
#include <string_view>

namespace qzt {

class IniFile;

using ColorValue = std::uint32_t;  // 0x00BBGGRR

namespace color {
constexpr int ScreenBg = 1;
constexpr int TitleFg = 2;
constexpr int TitleAct = 3;
constexpr int TitleNeg = 4;
constexpr int FixedCyan5 = 5;  // 0xCCCC33, not configurable
constexpr int FrameAct = 6;
constexpr int FrameNeg = 7;
constexpr int WinFg = 8;
constexpr int WinBg = 9;
constexpr int WinHiFg = 10;
constexpr int WinHiBg = 11;
constexpr int WinNgFg = 15;
constexpr int Cursor = 16;
constexpr int Button = 17;
constexpr int HeaderY = 20;
constexpr int HeaderC = 21;
constexpr int HeaderR = 22;
constexpr int HeaderG = 23;
constexpr int HeaderB = 24;
constexpr int HeaderM = 25;
constexpr int PureRed = 51;
constexpr int PureYellow = 52;
constexpr int PureBlue = 54;
constexpr int PureGreen = 55;
constexpr int PureWhite = 57;
constexpr int PureCyan = 58;
}  // namespace color

struct ConfigurableColor {
  int code;
  std::string_view iniKey;
  ColorValue defaultValue;
};

// The nineteen colours kept in the INI file, in the order they are written.
extern const std::array<ConfigurableColor, 19> kConfigurableColors;

constexpr std::string_view kColorSection = "Color";

class ColorSet {
 public:
  ColorSet();  // every colour at its default

  // Colour of a code; codes that name no colour give black.
  ColorValue Of(int code) const;
  // Changes a configurable colour; false (and nothing changed) for any other code.
  bool Set(int code, ColorValue value);

  // Reads every configurable colour; a missing key keeps the current value.
  void Load(const IniFile& ini);
  bool Save(IniFile& ini) const;

 private:
  std::array<ColorValue, 64> values_{};
};

}  // namespace qzt
