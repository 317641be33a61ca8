// The confirmation box answered with keys and clicks while it runs modally.
#include "shell/MessageBoxDialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

#include "ui/ChScreen.h"

namespace qzt::shell {
namespace {

struct KeyCase {
  MessageBoxKind kind;
  std::vector<Qt::Key> keys;
  int expected;
};

int AnswerWith(ChScreen& screen, MessageBoxKind kind, const std::vector<Qt::Key>& keys) {
  MessageBoxDialog box(nullptr, screen, kind, "本当に初期化していいですか?");
  QTimer::singleShot(0, &box, [&box, keys] {
    for (Qt::Key key : keys) QTest::keyClick(&box, key);
  });
  return box.Ask();
}

TEST(MessageBoxDialog, KeysChooseAndAnswer) {
  ChScreen screen;
  const KeyCase cases[] = {
      {MessageBoxKind::YesNo, {Qt::Key_Return}, kMessageBoxNo},  // NO is preselected
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_Return}, kMessageBoxOk},
      {MessageBoxKind::YesNo, {Qt::Key_Left, Qt::Key_Space}, kMessageBoxOk},
      {MessageBoxKind::YesNo, {Qt::Key_Left, Qt::Key_Escape}, kMessageBoxNo},
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_N, Qt::Key_Return}, kMessageBoxNo},
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_Right, Qt::Key_Return}, kMessageBoxNo},
      {MessageBoxKind::Ok, {Qt::Key_Y, Qt::Key_Left, Qt::Key_Return}, kMessageBoxOk},
      {MessageBoxKind::Ok, {Qt::Key_Escape}, kMessageBoxNo},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(AnswerWith(screen, c.kind, c.keys), c.expected) << "case with " << c.keys.size() << " keys";
}

TEST(MessageBoxDialog, AClickOnAButtonAnswersWithIt) {
  ChScreen screen;
  for (const bool yes : {true, false}) {
    MessageBoxDialog box(nullptr, screen, MessageBoxKind::YesNo, "停止していいですか ?");
    QTimer::singleShot(0, &box, [&box, yes] {
      const PixelRect r = yes ? box.Layout().yesButton : box.Layout().noButton;
      QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    });
    EXPECT_EQ(box.Ask(), yes ? kMessageBoxOk : kMessageBoxNo);
  }
}

TEST(MessageBoxDialog, TheBoxIsAsWideAsItsLongestLineNeedsAndAtLeast280) {
  ChScreen screen;
  MessageBoxDialog narrow(nullptr, screen, MessageBoxKind::Ok, "OK");
  EXPECT_EQ(narrow.width(), kMessageBoxMinWidth);
  EXPECT_EQ(narrow.height(), kMessageBoxHeight);
  MessageBoxDialog wide(nullptr, screen, MessageBoxKind::Ok, "短い", std::string(60, 'W'));
  EXPECT_GT(wide.width(), 60 * screen.FontSize() / 2);
}

}  // namespace
}  // namespace qzt::shell
