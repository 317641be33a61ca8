#pragma once
// Qt's key events and modifiers as the virtual-key codes and shift states the screens know.
#include <Qt>

#include "ui/VirtualKeys.h"

namespace qzt::shell {

// The virtual key of a Qt key; keypad digits and operators are told apart by the keypad
// modifier. Symbols typed with Shift on a US layout give the key they are on. 0 for keys the
// screens have no code for.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// Shift, Alt and Ctrl, and the mouse buttons held.
ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

}  // namespace qzt::shell
