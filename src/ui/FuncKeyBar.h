#pragma once
// The bar of twelve function-key buttons F1..F12 drawn on the key-bar row.
//
// A label string holds one field per key, separated by '|'. An empty field or a single '$'
// is an empty key ('$' needs no '|' after it, so "$$$" is three empty keys); a field that
// starts with '-' is a disabled key labelled with the rest. A label is six cells: shorter ones
// are padded with blanks, longer ones lose the bytes past the sixth.
#include <array>
#include <string>
#include <string_view>

namespace qzt {

constexpr int kFuncKeyCount = 12;
constexpr int kFuncKeyWidth = 6;
constexpr int kFuncKeyBarColumns = 88;

enum class FuncKeyState { Empty, Enabled, Disabled };

struct FuncKeyLabel {
  FuncKeyState state = FuncKeyState::Empty;
  std::string sjis = std::string(kFuncKeyWidth, ' ');  // exactly six Shift-JIS bytes
};

using FuncKeyLabels = std::array<FuncKeyLabel, kFuncKeyCount>;

// Parses a label string (UTF-8) into the twelve keys. A double-byte character that would
// straddle the sixth cell is left out rather than cut in half.
FuncKeyLabels ParseFuncKeyLabels(std::string_view utf8);

// First column of key i (0 = F1): F1 2-7, F2 9-14, ... F5 31-36, ... F9 60-65, ... F12 81-86.
int FuncKeyColumn(int index);
// The virtual key (F1..F12) whose button covers `column`, or 0 between and beyond the keys.
int FuncKeyAtColumn(int column);

}  // namespace qzt
