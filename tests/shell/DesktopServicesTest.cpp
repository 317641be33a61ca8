// The desktop services of the window: its pop-up menus, colours and the editor.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "shell/PaintTools.h"
#include "shell/QtHost.h"

namespace qzt::shell {
namespace {

std::vector<DesktopMenuItem> DisplayMenu() {
  DesktopMenuItem larger{"表示フォントを大きくする (&U)", 1, true, {}};
  DesktopMenuItem smaller{"表示フォントを小さくする (&D)", 2, false, {}};
  DesktopMenuItem colours{"表示色(&C)", -1, true, {{"ウィンドウの背景", 100, true, {}}, {"画面の背景", 120, true, {}}}};
  return {larger, smaller, colours};
}

// Shows the menu and types `keys` into whichever menu is open at each step.
int ChooseWith(QtHost& host, std::vector<Qt::Key> keys) {
  QTimer::singleShot(50, [keys] {
    for (Qt::Key key : keys) {
      QWidget* menu = QApplication::activePopupWidget();
      if (!menu) return;
      QTest::keyClick(menu, key);
      QTest::qWait(20);
    }
  });
  return host.ShowDesktopMenu(DisplayMenu(), 13);
}

TEST(DesktopServices, MenusAnswerWithTheIdOfTheChosenItem) {
  TempFolder folder;
  QtHost host(folder.path());
  EXPECT_EQ(ChooseWith(host, {Qt::Key_U}), 1);                       // accelerator
  EXPECT_EQ(ChooseWith(host, {Qt::Key_Escape}), -1);                 // nothing chosen
  EXPECT_EQ(ChooseWith(host, {Qt::Key_C, Qt::Key_Down, Qt::Key_Return}), 120);  // submenu
  EXPECT_EQ(ChooseWith(host, {Qt::Key_D, Qt::Key_Escape}), -1);      // a disabled item
}

TEST(DesktopServices, ColoursKeepTheirRedGreenBlueOrder) {
  EXPECT_EQ(ToQColor(0x00CCCC66), QColor(0x66, 0xCC, 0xCC));
  EXPECT_EQ(ToColorValue(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(DesktopServices, TheEditorGetsTheFileAsOneArgumentThatNoShellReads) {
  TempFolder folder;
  QtHost host(folder.path());
  // A shell would split this name at the blank and the semicolon.
  const std::string file = folder.Path("a b;c $(d)");
  host.OpenWithEditor("/usr/bin/touch", file);
  for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i) QTest::qWait(20);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("a")));
}

}  // namespace
}  // namespace qzt::shell
