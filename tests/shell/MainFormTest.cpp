// The whole program in its window, without the network node: Qt keys and clicks reach the
// main menu, the screen is painted, and the program's own exit asks before it closes.
#include "shell/MainForm.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "shell/MessageBoxDialog.h"
#include "shell/PaintTools.h"
#include "shell/QtHost.h"
#include "shell/StatusPanels.h"
#include "ui/ChWindow.h"

namespace qzt::shell {
namespace {

// Answers the next question of the program's own boxes with `keys`, keeping its text.
class QuestionAnswerer {
 public:
  explicit QuestionAnswerer(std::vector<Qt::Key> keys) {
    QObject::connect(&poll_, &QTimer::timeout, [this, keys] {
      auto* box = qobject_cast<MessageBoxDialog*>(QApplication::activeModalWidget());
      if (!box || answered) return;
      answered = true;
      question = box->Model().Line1();
      for (Qt::Key key : keys) QTest::keyClick(box, key);
    });
    poll_.start(10);
  }

  bool answered = false;
  std::string question;

 private:
  QTimer poll_;
};

bool NoModalShown() { return QApplication::activeModalWidget() == nullptr; }

class ProgramWindow : public ::testing::Test {
 protected:
  ProgramWindow() : host(folder.path()) {
    AppOptions options = TestProgramOptions(folder.path());
    app = std::make_unique<Application>(options, host);
    host.Attach(*app);
    // The start-up tells that the new data set was initialised; any box is answered.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    answer.start(20);
    app->FormCreate();
    answer.stop();
    Form().ScreenCreated();
    app->FormShow();
    Form().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }
  ~ProgramWindow() override {
    if (!Form().Closed()) app->FormClose();
  }

  MainForm& Form() { return host.Form(); }
  ChScreen& Screen() { return app->Screen(); }
  std::string InfoLine() { return Screen().Text(1, Screen().KeyBarRow() - 1, 8); }
  QPoint KeyBarPixel(int column) {
    return QPoint(column * CellWidth(Screen().FontSize()) + 3,
                  Screen().KeyBarRow() * RowHeight(Screen().FontSize()) + 6);
  }

  TempFolder folder;
  QtHost host;
  std::unique_ptr<Application> app;
};

TEST_F(ProgramWindow, FunctionKeysAndKeyBarClicksTurnTheMenuPages) {
  EXPECT_EQ(InfoLine(), " 編集   ");
  QTest::keyClick(&Form(), Qt::Key_F9);
  EXPECT_EQ(InfoLine(), " 設定   ");
  QTest::keyClick(&Form(), Qt::Key_Escape);
  EXPECT_EQ(InfoLine(), " 編集   ");
  QTest::mouseClick(&Form(), Qt::LeftButton, {}, KeyBarPixel(8));  // between F1 and F2
  EXPECT_EQ(InfoLine(), " 編集   ");
  QTest::mouseClick(&Form(), Qt::LeftButton, {}, KeyBarPixel(61));  // F9
  EXPECT_EQ(InfoLine(), " 設定   ");
}

TEST_F(ProgramWindow, TheWindowShowsTheKeyBarAndTheStatusPanels) {
  app->Tick();
  QApplication::processEvents();
  const QImage image = Form().grab().toImage();
  const QPoint button = KeyBarPixel(5);  // inside F1's six cells
  EXPECT_EQ(image.pixelColor(button.x(), button.y() + 6), ToQColor(Screen().ColorOf(color::Button)));
  // No network node, no serial port, no MIDI, no contact card; inputs accepted.
  EXPECT_EQ(Form().Panels().Text(1).toStdString(), "NET:NG/ OLA:--/ COM:-/ MIDI:--/ EXT:---");
  EXPECT_EQ(Form().Panels().Text(2).toStdString(), "OK   _I_  .1S");
}

TEST_F(ProgramWindow, APlacementReadsBackAsItWasSetAndTheGridFollowsTheSize) {
  host.SetPlacement({100, 80, 1200, 900, 0});
  QApplication::processEvents();
  WindowPlacement p;
  ASSERT_TRUE(host.GetPlacement(p));
  EXPECT_EQ(p.Left, 100);
  EXPECT_EQ(p.Top, 80);
  EXPECT_EQ(p.Width, 1200);
  EXPECT_EQ(p.Height, 900);
  const int f = Screen().FontSize();  // the desktop's width limits it
  EXPECT_EQ(Screen().VisibleColumns(), std::min(128, 1200 / f * 2));
  EXPECT_EQ(Screen().KeyBarRow(), std::min(64, 900 / RowHeight(f)) - 2);
  EXPECT_EQ(InfoLine(), " 編集   ");  // the page is drawn again on its new row

  host.SetPlacement({0, 0, 300, 200, 0});  // below the least size
  QApplication::processEvents();
  EXPECT_EQ(Form().width(), 92 * CellWidth(Screen().FontSize()));
  EXPECT_EQ(Form().height(), 30 * RowHeight(Screen().FontSize()) + 2);
}

TEST_F(ProgramWindow, TheProgramsOwnExitAsksAndNoKeepsItRunning) {
  {
    QuestionAnswerer no({Qt::Key_Return});  // NO is preselected
    QTest::keyClick(&Form(), Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return no.answered; }));
    EXPECT_EQ(no.question, "Morvath/QZT を終了しますか?");
    EXPECT_TRUE(QTest::qWaitFor(NoModalShown));
    QApplication::processEvents();
    EXPECT_FALSE(Form().Closed());
    EXPECT_FALSE(app->Closing());
  }
  QuestionAnswerer yes({Qt::Key_Y, Qt::Key_Return});
  EXPECT_TRUE(QTest::qWaitForWindowActive(&Form()));  // back from the box
  QTest::keyClick(&Form(), Qt::Key_F12);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form().Closed(); }));
  EXPECT_EQ(yes.question, "Morvath/QZT を終了しますか?");
  EXPECT_TRUE(app->Closing());
}

TEST_F(ProgramWindow, TheTitleBarCannotCloseTheWindowButASessionEndClosesWithoutAsking) {
  Form().close();  // as the title bar's close button would
  EXPECT_FALSE(Form().Closed());
  Form().EndSession();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form().Closed(); }));
  EXPECT_TRUE(app->Closing());
}

TEST_F(ProgramWindow, AScreenThatOpensIsShownWholeAndTheFormGrowsToHoldIt) {
  host.SetPlacement({0, 0, 300, 200, 0});  // the least size: 92 columns, 30 rows
  QApplication::processEvents();
  const int f = Screen().FontSize();
  ASSERT_LT(Form().width(), 104 * CellWidth(f));
  for (int opening = 1; opening <= 2; ++opening) {
    QTest::keyClick(&Form(), Qt::Key_F5);  // the run screen on the internal clock: 104 x 29 cells
    ASSERT_FALSE(app->MainWindowActive());
    // A window manager may take its time to resize.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      return Form().width() >= 104 * CellWidth(f) && Form().height() >= (29 + 3) * RowHeight(f);
    })) << opening << ": " << Form().width() << " x " << Form().height();
    EXPECT_GE(Screen().VisibleColumns(), 104) << opening;
    EXPECT_GE(Screen().KeyBarRow(), 29) << opening << ": the key bar is below the screen";
    EXPECT_EQ(Screen().Text(2, 27, 4), "481:") << opening << ": the last row of levels";
    EXPECT_EQ(Screen().Cell(0, 28).attr, frameattr::FramedBottomLeft) << opening;
    EXPECT_EQ(Screen().Cell(103, 28).attr, frameattr::FramedBottomRight) << opening;
    EXPECT_EQ(Screen().Cell(103, 27).attr, frameattr::FramedRight) << opening;
    QTest::keyClick(&Form(), Qt::Key_Escape);
    ASSERT_TRUE(app->MainWindowActive());
  }
}

TEST_F(ProgramWindow, TheMainWindowAcceptsInputsAgainWhenARunScreenClosesWithItsOwnKeys) {
  for (const Qt::Key key : {Qt::Key_F5, Qt::Key_F7}) {  // internal clock, trigger
    QTest::keyClick(&Form(), key);
    ASSERT_FALSE(app->MainWindowActive());
    QTest::keyClick(&Form(), Qt::Key_F12);
    ASSERT_TRUE(app->MainWindowActive());
    app->Tick();
    EXPECT_EQ(Form().Panels().Text(2).toStdString(), "OK   _I_  .1S") << key;
    EXPECT_TRUE(Parts(*app).Mailbox().AcceptInputs.load()) << key;
  }
}

TEST_F(ProgramWindow, MenusCalledFromTheKeyboardOpenAtTheirKey) {
  QCursor::setPos(Form().mapToGlobal(QPoint(Form().width() - 2, 2)));  // the pointer rests far away
  QTest::keyClick(&Form(), Qt::Key_F10);  // page 3: F1 is the data menu
  QRect menu, button;
  QTimer::singleShot(0, [&] {
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) return;
    QWidget* popup = QApplication::activePopupWidget();
    menu = popup->geometry();
    if (const std::optional<CellRect> key = Screen().FlashedKey())
      button = ToQRect(CellsToPixels(*key, Screen().FontSize())).translated(Form().mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(popup, Qt::Key_Escape);
  });
  QTest::keyClick(&Form(), Qt::Key_F1);
  ASSERT_FALSE(menu.isNull());
  ASSERT_FALSE(button.isNull()) << "F1's button is flashed while the menu is open";
  EXPECT_EQ(menu.left(), button.left());
  EXPECT_EQ(menu.bottom() + 1, button.top());
}

}  // namespace
}  // namespace qzt::shell
