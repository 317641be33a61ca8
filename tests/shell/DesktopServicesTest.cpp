// The desktop services of the window: its pop-up menus, colours and the editor.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "shell/MenuPlacement.h"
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
  QTimer::singleShot(0, [keys] {
    for (Qt::Key key : keys) {
      if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) return;
      QTest::keyClick(QApplication::activePopupWidget(), key);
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

TEST(DesktopServices, AMenuCalledFromTheKeyboardOpensAtItsKeyOrInTheMiddleOfTheForm) {
  const QRect form(100, 50, 800, 600);  // global
  const QSize menu(200, 120);
  struct Case {
    std::optional<QRect> button;
    QPoint expected;
  };
  const Case cases[] = {
      {QRect(100, 578, 60, 24), {100, 458}},  // F1: the menu stands on the button
      {QRect(820, 578, 60, 24), {700, 458}},  // F12: kept inside the form's width
      {QRect(300, 60, 60, 24), {300, 84}},    // no room above: below the button
      {std::nullopt, {400, 290}},             // no button: the middle of the form
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeyboardMenuPosition(form, c.button, menu), c.expected) << c.expected.x();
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(file); }));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("a")));
}

}  // namespace
}  // namespace qzt::shell
