#pragma once
// Where a pop-up menu opens that a key of the keyboard called: at the key's button on the key
// bar, or in the middle of the form. (A click opens it at the pointer instead.)
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace qzt::shell {

// In global coordinates: the menu's bottom left corner on the top left corner of `button`
// (below the button when there is no room above it inside the form), or, without a button,
// the menu centred on the form; kept inside the form's width.
QPoint KeyboardMenuPosition(const QRect& form, const std::optional<QRect>& button, QSize menu);

}  // namespace qzt::shell
