/*
 * Translates Qt keys in stages: the keypad table, then ranges shared by both numberings, then
 * named keys, and punctuation last. The order matters because Qt names the symbol typed, not the
 * key: '*' is Multiply on the keypad but the 8 key elsewhere. Shift and the other modifiers are
 * reported separately, as a set of flags. Nothing is remembered between calls.
 */
#include "shell/KeyTranslation.h"

namespace qzt::shell {
namespace {

// Windows codes of the punctuation keys of a US keyboard.
constexpr int kOemSemicolon = 186, kOemPlus = 187, kOemComma = 188, kOemMinus = 189,
              kOemPeriod = 190, kOemSlash = 191, kOemTilde = 192, kOemOpenBracket = 219,
              kOemBackslash = 220, kOemCloseBracket = 221, kOemQuote = 222;

// A result of 0 is not final: VirtualKeyOf then goes on with its general tables.
int KeypadKey(int qtKey) {
  // The keypad codes are taken as consecutive, so Key_7 gives Numpad0 + 7.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return vk::Numpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return vk::Multiply;
    case Qt::Key_Plus: return vk::Add;
    case Qt::Key_Minus: return vk::Subtract;
    case Qt::Key_Period: return vk::Decimal;
    case Qt::Key_Comma: return vk::Separator;
    case Qt::Key_Slash: return vk::Divide;
    case Qt::Key_Enter: return vk::Return;
    // Keypad keys with Num Lock off.
    case Qt::Key_Insert: return vk::Insert;
    // These give the same codes as the separate cursor block, so the screens cannot tell the two
    // apart.
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_PageUp: return vk::Prior;
    default: return 0;
  }
}

// Folds both symbols of a key into one code, as the screens expect a key and not a character. '#'
// gives '3', and the Shift that typed it is found in ShiftStateOf.
int SymbolKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon: case Qt::Key_Colon: return kOemSemicolon;
    // Only a '+' without the keypad modifier gets here; the keypad's own has already become
    // vk::Add.
    case Qt::Key_Equal: case Qt::Key_Plus: return kOemPlus;
    case Qt::Key_Comma: case Qt::Key_Less: return kOemComma;
    case Qt::Key_Minus: case Qt::Key_Underscore: return kOemMinus;
    case Qt::Key_Period: case Qt::Key_Greater: return kOemPeriod;
    case Qt::Key_Slash: case Qt::Key_Question: return kOemSlash;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return kOemTilde;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return kOemOpenBracket;
    case Qt::Key_Backslash: case Qt::Key_Bar: case Qt::Key_yen: return kOemBackslash;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return kOemCloseBracket;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return kOemQuote;
    default: return 0;
  }
}

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    // Keypad keys missing from the table fall through instead of being lost.
    if (const int key = KeypadKey(qtKey); key != 0) return key;
  }
  // F13 and above match no later table either and end as 0.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vk::F1 + (qtKey - Qt::Key_F1);
  // Digits and capital letters have their ASCII codes in both systems.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  // The code is the capital letter whether or not Shift is held, so case has to be read from the
  // shift state.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
  switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    // Qt reports Shift+Tab as a key of its own. Both give Tab, and the shift state tells the
    // direction.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: case Qt::Key_AltGr: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    // Last, so that a symbol is looked up only after the named keys have failed to match.
    default: return SymbolKey(qtKey);
  }
}

// The flags combine: Shift and Ctrl with the left button held set three of them. Other modifiers
// and buttons are dropped.
ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  ShiftState s = shift::None;
  if (modifiers & Qt::ShiftModifier) s |= shift::Shift;
  if (modifiers & Qt::AltModifier) s |= shift::Alt;
  if (modifiers & Qt::ControlModifier) s |= shift::Ctrl;
  if (buttons & Qt::LeftButton) s |= shift::LeftButton;
  if (buttons & Qt::RightButton) s |= shift::RightButton;
  if (buttons & Qt::MiddleButton) s |= shift::MiddleButton;
  return s;
}

}  // namespace qzt::shell
