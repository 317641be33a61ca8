#pragma once
// Small builders for the system settings dialog's controls.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>

#include <string>
#include <vector>

namespace qzt::shell {

inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A titled group of radio buttons in `columns` columns; the button ids are the item indexes.
template <typename Items>
QButtonGroup* MakeRadioGroup(QGroupBox* box, const Items& items, int columns) {
  auto* group = new QButtonGroup(box);
  auto* grid = new QGridLayout(box);
  int i = 0;
  for (const auto& item : items) {
    auto* button = new QRadioButton(Text(item), box);
    group->addButton(button, i);
    grid->addWidget(button, i / columns, i % columns);
    ++i;
  }
  return group;
}

inline void SelectRadio(QButtonGroup* group, int id) {
  QSignalBlocker block(group);
  if (QAbstractButton* button = group->button(id)) {
    button->setChecked(true);
    return;
  }
  // No item for the value: none is checked.
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

template <typename Items>
void FillCombo(QComboBox* combo, const Items& items) {
  QSignalBlocker block(combo);
  combo->clear();
  for (const auto& item : items) combo->addItem(Text(item));
}

inline void SelectCombo(QComboBox* combo, int index) {
  QSignalBlocker block(combo);
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

}  // namespace qzt::shell
