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

// The keys are typed in order into a fresh box of the given kind; expected is what Ask returns.
struct AnswerKeyCase {
  MessageBoxKind kind;
  std::vector<Qt::Key> keys;
  int expected;
};

// Ask blocks in the box's modal loop, so the keys are queued first and typed once that loop runs.
// The lambda keeps its own copy of them.
int AnswerWith(ChScreen& screen, MessageBoxKind kind, const std::vector<Qt::Key>& keys) {
  MessageBoxDialog box(nullptr, screen, kind, "本当に初期化していいですか?");
  QTimer::singleShot(0, &box, [&box, keys] {
    for (Qt::Key key : keys) QTest::keyClick(&box, key);
  });
  return box.Ask();
}

// Y, N and the arrows only move the choice; Return or Space answers with it. Escape answers No
// whatever is chosen, so Left and then Escape still gives No, and even the box with a single OK
// button returns No for it. In that box Y and Left change nothing.
TEST(MessageBoxDialog, KeysChooseAndAnswer) {
  ChScreen screen;
  const AnswerKeyCase cases[] = {
      {MessageBoxKind::YesNo, {Qt::Key_Return}, kMessageBoxNo},  // NO is preselected
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_Return}, kMessageBoxOk},
      {MessageBoxKind::YesNo, {Qt::Key_Left, Qt::Key_Space}, kMessageBoxOk},
      {MessageBoxKind::YesNo, {Qt::Key_Left, Qt::Key_Escape}, kMessageBoxNo},
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_N, Qt::Key_Return}, kMessageBoxNo},
      {MessageBoxKind::YesNo, {Qt::Key_Y, Qt::Key_Right, Qt::Key_Return}, kMessageBoxNo},
      {MessageBoxKind::Ok, {Qt::Key_Y, Qt::Key_Left, Qt::Key_Return}, kMessageBoxOk},
      {MessageBoxKind::Ok, {Qt::Key_Escape}, kMessageBoxNo},
  };
  for (const AnswerKeyCase& c : cases)
    EXPECT_EQ(AnswerWith(screen, c.kind, c.keys), c.expected) << "case with " << c.keys.size() << " keys";
}

TEST(MessageBoxDialog, AClickOnAButtonAnswersWithIt) {
  ChScreen screen;
  for (const bool yes : {true, false}) {
    MessageBoxDialog box(nullptr, screen, MessageBoxKind::YesNo, "停止していいですか ?");
    QTimer::singleShot(0, &box, [&box, yes] {
      // The click goes to the middle of the button's rectangle, taken from the box's own layout,
      // and answers without a further key.
      const PixelRect r = yes ? box.Layout().yesButton : box.Layout().noButton;
      QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    });
    EXPECT_EQ(box.Ask(), yes ? kMessageBoxOk : kMessageBoxNo);
  }
}

// The longer of the two lines sets the width, with the minimum applied afterwards.
TEST(MessageBoxDialog, TheBoxIsAsWideAsItsLongestLineNeedsAndAtLeast280) {
  ChScreen screen;
  MessageBoxDialog narrow(nullptr, screen, MessageBoxKind::Ok, "OK");
  EXPECT_EQ(narrow.width(), kMessageBoxMinWidth);
  EXPECT_EQ(narrow.height(), kMessageBoxHeight);
  MessageBoxDialog wide(nullptr, screen, MessageBoxKind::Ok, "短い", std::string(60, 'W'));
  EXPECT_GT(wide.width(), 60 * screen.FontSize() / 2);
  // The box font's characters are 10 pixels (half width) and 20 pixels (full width) wide at
  // the default font size; the box is FontSize wider on either side of its longest line.
  struct Case {
    const char* line1;
    std::string line2;
    int width;
  };
  // Sixty half-width characters need 60 * 10 + 2 * 20 = 640 and 24 full-width ones 24 * 20 + 40 =
  // 520. Twelve come to exactly 280, and a thirteenth is the first to widen the box, to 300.
  const Case cases[] = {
      {"短い", std::string(60, 'W'), 640},
      {"漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字", "", 520},
      {"漢字漢字漢字漢字漢字漢字", "", 280},  // 240 + 40: the least width
      {"漢字漢字漢字漢字漢字漢字漢", "", 300},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageBoxDialog(nullptr, screen, MessageBoxKind::YesNo, c.line1, c.line2).width(), c.width)
        << c.line1;
}

}  // namespace
}  // namespace qzt::shell
