#pragma once
// Where a colour tool stands on the desktop, as the settings keep it.
#include <QWidget>

#include "showdata/DialogPlacement.h"

namespace qzt::shell {

inline DialogPlacement PlacementOf(const QWidget& dialog) {
  DialogPlacement placement;
  placement.Left = dialog.x();
  placement.Top = dialog.y();
  placement.Width = dialog.width();
  placement.Height = dialog.height();
  placement.Sizeable = true;
  return placement;
}

inline void PlaceAt(QWidget& dialog, const DialogPlacement& placement) {
  dialog.move(placement.Left, placement.Top);
  if (placement.Width > 0 && placement.Height > 0) dialog.resize(placement.Width, placement.Height);
}

}  // namespace qzt::shell
