#include "showdata/DialogPlacement.h"

#include <cstdint>
#include <string>

#include "util/IniFile.h"

namespace qzt {
namespace {

constexpr const char* kSection = "General";
constexpr int kDesignDpi = 96;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
  if (c == 0) return a;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  bool negative = (p < 0) != (c < 0);
  std::int64_t num = p < 0 ? -p : p;
  std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
  std::int64_t q = (num + den / 2) / den;
  return static_cast<int>(negative ? -q : q);
}

int ToStored(const DialogPlacement& p, int size) {
  return p.ScalesWithDpi ? MulDivRound(size, kDesignDpi, p.ScreenDpi) : size;
}

int FromStored(const DialogPlacement& p, int size) {
  return p.ScalesWithDpi ? MulDivRound(size, p.ScreenDpi, kDesignDpi) : size;
}

}  // namespace

bool SaveDialogPlacement(IniFile& ini, std::string_view prefix, const DialogPlacement& placement) {
  std::string key(prefix);
  bool ok = ini.WriteInteger(kSection, key + "Left", placement.Left);
  ok = ini.WriteInteger(kSection, key + "Top", placement.Top) && ok;
  if (placement.Sizeable) {
    ok = ini.WriteInteger(kSection, key + "Width", ToStored(placement, placement.Width)) && ok;
    ok = ini.WriteInteger(kSection, key + "Height", ToStored(placement, placement.Height)) && ok;
  }
  return ok;
}

bool RestoreDialogPlacement(const IniFile& ini, std::string_view prefix,
                            DialogPlacement& placement) {
  std::string key(prefix);
  bool applied = false;
  if (ini.ValueExists(kSection, key + "Left")) {
    placement.Left = ini.ReadInteger(kSection, key + "Left", placement.Left);
    applied = true;
  }
  if (ini.ValueExists(kSection, key + "Top")) {
    placement.Top = ini.ReadInteger(kSection, key + "Top", placement.Top);
    applied = true;
  }
  if (placement.Sizeable) {
    int width = ini.ReadInteger(kSection, key + "Width", 0);
    int height = ini.ReadInteger(kSection, key + "Height", 0);
    if (width > 0) {
      placement.Width = FromStored(placement, width);
      applied = true;
    }
    if (height > 0) {
      placement.Height = FromStored(placement, height);
      applied = true;
    }
  }
  return applied;
}

}  // namespace qzt
