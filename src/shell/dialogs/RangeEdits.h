#pragma once
// The first and last channel of a colour tool: both edits turn light red while the range is
// not one the tool takes (within 1..512 and at least 5 wide).
class QSpinBox;

namespace qzt::shell {

void WatchRange(QSpinBox* first, QSpinBox* last);
bool RangeShownValid(const QSpinBox* first, const QSpinBox* last);

}  // namespace qzt::shell
