#include "app/viewers/LineTypeAhead.h"

#include "ui/LineInput.h"
#include "ui/VirtualKeys.h"
#include "ui/remote/SeamMessages.h"

namespace qzt {
namespace {

// The character a key types on a US keyboard, 0 for none. Only what the line inputs take:
// digits, letters, the signs of numbers and times, the space.
char CharacterOf(int key, bool shifted) {
  key = NumpadToDigit(key);
  if (key >= vk::Key0 && key <= vk::Key9) return shifted ? 0 : static_cast<char>(key);
  if (key >= vk::KeyA && key <= vk::KeyZ)
    return static_cast<char>(shifted ? key : key - vk::KeyA + 'a');
  switch (key) {
    case vk::Space: return ' ';
    case vk::Decimal: return '.';
    case vk::Subtract: return '-';
    case vk::Add: return '+';
    case 190: return shifted ? 0 : '.';   // the period key
    case 189: return shifted ? 0 : '-';   // the minus key
    case 186: return shifted ? ':' : 0;   // the colon of a time
    default: return 0;
  }
}

}  // namespace

TypeAhead ApplyTypeAhead(std::string& text, int virtualKey, std::uint8_t modifiers, int maxLength) {
  if (modifiers & (seam::modifier::Ctrl | seam::modifier::Alt)) return TypeAhead::Ignored;
  switch (virtualKey) {
    case vk::Return: return TypeAhead::Enter;
    case vk::Escape: return TypeAhead::Escape;
    case vk::Back:
      if (text.empty()) return TypeAhead::Ignored;
      // Whole characters: the last UTF-8 sequence goes.
      while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
        text.pop_back();
        if (text.empty()) return TypeAhead::Changed;
      }
      text.pop_back();
      return TypeAhead::Changed;
    default: break;
  }
  const char c = CharacterOf(virtualKey, (modifiers & seam::modifier::Shift) != 0);
  if (c == 0 || SjisByteLength(text) + 1 > maxLength) return TypeAhead::Ignored;
  text += c;
  return TypeAhead::Changed;
}

}  // namespace qzt
