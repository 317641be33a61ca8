#pragma once
// Keys reach every screen as Windows virtual-key codes, and mouse buttons and modifier keys
// as a small bit set; the desktop shell translates its own key events into these.
#include <cstdint>

namespace qzt::vk {

constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;  // Alt
constexpr int Pause = 19;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33;  // Page Up
constexpr int Next = 34;   // Page Down
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Key0 = 48;  // '0'..'9' are 48..57, 'A'..'Z' are 65..90 (their ASCII codes)
constexpr int Key9 = 57;
constexpr int KeyA = 65;
constexpr int KeyZ = 90;
constexpr int Numpad0 = 96;
constexpr int Numpad9 = 105;
constexpr int Multiply = 106;
constexpr int Add = 107;
constexpr int Separator = 108;
constexpr int Subtract = 109;
constexpr int Decimal = 110;
constexpr int Divide = 111;
constexpr int F1 = 112;
constexpr int F2 = 113;
constexpr int F3 = 114;
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int F6 = 117;
constexpr int F7 = 118;
constexpr int F8 = 119;
constexpr int F9 = 120;
constexpr int F10 = 121;
constexpr int F11 = 122;
constexpr int F12 = 123;

constexpr bool IsFunctionKey(int key) { return key >= F1 && key <= F12; }

}  // namespace qzt::vk

namespace qzt {

// Modifier keys and mouse buttons held during an event.
using ShiftState = std::uint32_t;
namespace shift {
constexpr ShiftState None = 0;
constexpr ShiftState Shift = 1;
constexpr ShiftState Alt = 2;
constexpr ShiftState Ctrl = 4;
constexpr ShiftState LeftButton = 8;
constexpr ShiftState RightButton = 16;
constexpr ShiftState MiddleButton = 32;
constexpr ShiftState Double = 64;
}  // namespace shift

enum class MouseButton { Left, Right, Middle };

// Numeric keypad digits behave as the digit keys: 96..105 become '0'..'9'.
constexpr int NumpadToDigit(int key) {
  return (key >= vk::Numpad0 && key <= vk::Numpad9) ? key - vk::Numpad0 + vk::Key0 : key;
}

}  // namespace qzt
