/*
 * Holds the colour value for each colour code. Configurable colours start from the table, can be
 * changed through Set, and are loaded and saved under their INI keys; the fixed ones get their
 * values in the constructor alone. The table drives all of these steps, so a new row takes part in
 * each of them, and the array size must grow with it.
 */
#include "ui/ColorSet.h"

#include "util/IniFile.h"

namespace qzt {

const std::array<ConfigurableColor, 19> kConfigurableColors = {{
    {color::ScreenBg, "ScreenBg", 0x002200},
    {color::TitleFg, "TitleFg", 0x000000},
    {color::TitleAct, "TitleAct", 0x66CCCC},
    {color::TitleNeg, "TitleNeg", 0x666666},
    {color::FrameAct, "FrameAct", 0x66AA66},
    {color::FrameNeg, "FrameNeg", 0x996666},
    {color::WinFg, "WinFg", 0xFFFFFF},
    {color::WinBg, "WinBg", 0x333322},
    {color::WinHiFg, "WinHiFg", 0xFFFF33},
    {color::WinHiBg, "WinHiBg", 0xCCCCCC},
    {color::WinNgFg, "WinNgFg", 0x660000},
    {color::Cursor, "Cursor", 0x33AA33},
    {color::Button, "Button", 0xCCCCEE},
    {color::HeaderY, "HeaderY", 0x33CCCC},
    {color::HeaderC, "HeaderC", 0xCCCC33},
    {color::HeaderR, "HeaderR", 0x6666CC},
    {color::HeaderG, "HeaderG", 0x66CC66},
    {color::HeaderB, "HeaderB", 0xCC3333},
    {color::HeaderM, "HeaderM", 0xAA33AA},
}};

namespace {
bool IsConfigurable(int code) {
  for (const auto& c : kConfigurableColors)
    if (c.code == code) return true;
  return false;
}
}  // namespace

ColorSet::ColorSet() {
  for (const auto& c : kConfigurableColors) values_[c.code] = c.defaultValue;
  values_[color::FixedCyan5] = 0xCCCC33;
  values_[color::PureRed] = 0x0000FF;
  values_[color::PureYellow] = 0x00FFFF;
  values_[color::PureBlue] = 0xFF0000;
  values_[color::PureGreen] = 0x008000;
  values_[color::PureWhite] = 0xFFFFFF;
  values_[color::PureCyan] = 0xFFFF00;
}

ColorValue ColorSet::Of(int code) const {
  // An unknown code yields 0, which is black, instead of reading outside the array.
  if (code < 0 || code >= static_cast<int>(values_.size())) return 0;
  return values_[code];
}

bool ColorSet::Set(int code, ColorValue value) {
  // Fixed colours are refused here, so their values stay constant.
  if (!IsConfigurable(code)) return false;
  values_[code] = value & 0x00FFFFFF;
  return true;
}

void ColorSet::Load(const IniFile& ini) {
  for (const auto& c : kConfigurableColors) {
    // The current value is the default, so a missing key changes nothing.
    int stored = ini.ReadInteger(kColorSection, c.iniKey, static_cast<int>(values_[c.code]));
    values_[c.code] = static_cast<ColorValue>(stored) & 0x00FFFFFF;
  }
}

bool ColorSet::Save(IniFile& ini) const {
  bool ok = true;
  for (const auto& c : kConfigurableColors)
    ok = ini.WriteInteger(kColorSection, c.iniKey, static_cast<int>(values_[c.code])) && ok;
  return ok;
}

}  // namespace qzt
