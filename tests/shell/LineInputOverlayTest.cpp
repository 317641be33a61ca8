// The modal line input driven with typed keys while its own event loop runs.
#include "shell/LineInputOverlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "shell/PaintTools.h"
#include "ui/ChScreen.h"

namespace qzt::shell {
namespace {

// Holds a shown form, its screen and the overlay under test. Ask blocks until the input ends, so
// whatever acts on the field has to be queued before the call.
class LineInputOnForm : public ::testing::Test {
 protected:
  LineInputOnForm() : overlay(form, screen, [this] { ++paints; }) {
    form.resize(1280, 40 * 24);
    form.show();
    screen.Resize(form.width(), form.height());
    screen.SetFuncKeys("A|B");
  }

  // Runs `type` on the field once the input is shown, then asks.
  LineInputResult AskTyping(const LineInputRequest& request, std::function<void(QLineEdit&)> type) {
    // The timer cannot fire before Ask runs its event loop, and by then the field exists as a
    // child of the form.
    QTimer::singleShot(0, &form, [this, type] {
      QLineEdit* edit = form.findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      // Key bar and geometry are recorded before typing, because the typed keys may end the input
      // and bring back the old key bar.
      seenKeys = screen.FuncKeyText();
      fieldGeometry = edit->geometry();
      type(*edit);
    });
    return overlay.Ask(request);
  }

  // The overlay is built from the form, the screen and a callback that counts in paints, so it
  // must stay declared after all three.
  QWidget form;
  ChScreen screen;
  int paints = 0;
  LineInputOverlay overlay;
  std::string seenKeys;
  QRect fieldGeometry;
};

// The typed "28" lands behind the initial "1", giving 128, which is within 1 to 512 and the four
// characters allowed.
TEST_F(LineInputOnForm, EnterReturnsTheTypedValueAfterTheInitialText) {
  LineInputRequest request;
  request.prompt = "CH";
  request.column = 10;
  request.row = 5;
  request.maxLength = 4;
  request.text = "1";
  request.intMin = 1;
  request.intMax = 512;
  const LineInputResult result = AskTyping(request, [](QLineEdit& edit) {
    QTest::keyClicks(&edit, "28");
    QTest::keyClick(&edit, Qt::Key_Return);
  });
  ASSERT_TRUE(result.Accepted());
  EXPECT_EQ(result.text, "128");
  EXPECT_EQ(result.intValue, 128);
  // The field sat right after the prompt on the cell row, and the key bar was emptied while
  // it was shown and is back now.
  const LineInputLayout layout = LayoutLineInput(request, screen.FontSize(), 4 * form.logicalDpiY() / 96);
  // The last argument scales 4 pixels from 96 dpi to the form's own resolution, so the comparison
  // holds on other displays.
  EXPECT_EQ(fieldGeometry, ToQRect(layout.field));
  EXPECT_EQ(seenKeys, "");
  EXPECT_EQ(screen.FuncKeyText(), "A|B");
  EXPECT_GT(paints, 0);
  EXPECT_FALSE(overlay.Active());
}

TEST_F(LineInputOnForm, EscCancelsAndARejectedEntryLeavesItsMessage) {
  LineInputRequest request;
  request.maxLength = 5;
  EXPECT_FALSE(AskTyping(request, [](QLineEdit& edit) {
                 QTest::keyClicks(&edit, "77");
                 QTest::keyClick(&edit, Qt::Key_Escape);
               }).Accepted());
  // The entry 100 has three characters of the five allowed, so it is the limit of 99 that rejects
  // it. The keypad's Enter confirms just as Return does.
  request.intMax = 99;
  const LineInputResult result = AskTyping(request, [](QLineEdit& edit) {
    QTest::keyClicks(&edit, "100");
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
  });
  EXPECT_FALSE(result.Accepted());
  EXPECT_EQ(screen.StatusText(), std::string(kOutOfRange));
}

// With a reference mode F3 ends the input and the key bar shows that mode's labels meanwhile. With
// mode 0 the input goes on after F3, and the 5 typed next is accepted.
TEST_F(LineInputOnForm, F3OpensTheReferenceOnlyWhenTheModeHasOne) {
  LineInputRequest request;
  request.maxLength = 4;
  request.mode = inputmode::SceneReference;
  const LineInputResult reference = AskTyping(request, [](QLineEdit& edit) {
    QTest::keyClicks(&edit, "5");
    QTest::keyClick(&edit, Qt::Key_F3);
  });
  EXPECT_TRUE(reference.IsReferenceRequest());
  EXPECT_EQ(seenKeys, std::string(ReferenceKeyLabels(inputmode::SceneReference)));
  EXPECT_EQ(screen.FuncKeyText(), "");  // the picker comes next

  // A reference request leaves the key bar empty, so the labels are set again for the second
  // input.
  screen.SetFuncKeys("A|B");
  request.mode = 0;
  const LineInputResult typed = AskTyping(request, [](QLineEdit& edit) {
    QTest::keyClick(&edit, Qt::Key_F3);  // an ordinary key of the field
    QTest::keyClicks(&edit, "5");
    QTest::keyClick(&edit, Qt::Key_Return);
  });
  EXPECT_TRUE(typed.Accepted());
  EXPECT_EQ(typed.intValue, 5);
}

TEST_F(LineInputOnForm, AClickOnTheF3ButtonIsTheReferenceKey) {
  LineInputRequest request;
  request.maxLength = 4;
  request.mode = inputmode::ChaseReference;
  QTimer::singleShot(0, &form, [this] {
    // Column 17 lies on the F3 button and column 10, seven cells to the left, on F2. Had the F2
    // click ended the input, the result would not be a reference request.
    const int x = 17 * CellWidth(screen.FontSize()), y = screen.KeyBarRow() * RowHeight(screen.FontSize()) + 5;
    overlay.FormMouseDown(x - 7 * CellWidth(screen.FontSize()), y);  // F2: nothing
    overlay.FormMouseDown(x, y);
  });
  EXPECT_TRUE(overlay.Ask(request).IsReferenceRequest());
}

}  // namespace
}  // namespace qzt::shell
