// The whole program in its window, without the network node: Qt keys and clicks reach the
// main menu, the screen is painted, and the program's own exit asks before it closes.
#include "shell/MainForm.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include "TempFolder.h"
#include "app/Application.h"
#include "shell/PaintTools.h"
#include "shell/QtHost.h"
#include "shell/StatusPanels.h"

namespace qzt::shell {
namespace {

class ProgramWindow : public ::testing::Test {
 protected:
  ProgramWindow() : host(folder.path()) {
    AppOptions options;
    options.ProgramFolder = folder.path();
    options.InitIfMissing = true;
    options.StartArtnet = false;
    options.DryRunClock = true;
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
  EXPECT_TRUE(Form().Panels().Text(1).startsWith("NET:"));
  EXPECT_FALSE(Form().Panels().Text(2).isEmpty());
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
  auto answerWith = [](Qt::Key key) {
    QTimer::singleShot(50, [key] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        if (key == Qt::Key_Y) QTest::keyClick(box, Qt::Key_Y);
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
  };
  answerWith(Qt::Key_Return);  // NO is preselected
  QTest::keyClick(&Form(), Qt::Key_F12);
  QTest::qWait(200);
  EXPECT_FALSE(Form().Closed());
  EXPECT_FALSE(app->Closing());

  answerWith(Qt::Key_Y);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&Form()));  // back from the box
  QTest::keyClick(&Form(), Qt::Key_F12);
  QTest::qWait(200);
  EXPECT_TRUE(Form().Closed());
  EXPECT_TRUE(app->Closing());
}

TEST_F(ProgramWindow, TheTitleBarCannotCloseTheWindowButASessionEndClosesWithoutAsking) {
  Form().close();  // as the title bar's close button would
  EXPECT_FALSE(Form().Closed());
  Form().EndSession();
  QTest::qWait(50);
  EXPECT_TRUE(Form().Closed());
  EXPECT_TRUE(app->Closing());
}

}  // namespace
}  // namespace qzt::shell
