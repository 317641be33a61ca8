// The window counts as a viewer: it and an attached viewer show the same screen, a key from
// either acts, and a key typed at the window takes the keyboard back for the desktop.
#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/viewers/SeamViewer.h"
#include "app/viewers/ViewerHub.h"
#include "app/viewers/ViewerSocketServer.h"
#include "io/IpcChannel.h"
#include "shell/MainForm.h"
#include "shell/QtHost.h"
#include "ui/VirtualKeys.h"

namespace qzt::shell {
namespace {

class WindowAndViewer : public ::testing::Test {
 protected:
  WindowAndViewer() : host(folder.path()), hub(host), server(hub) {
    app = std::make_unique<Application>(TestProgramOptions(folder.path()), hub);
    host.Attach(*app);
    QTimer answer;  // the start-up's box about the new data set
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    answer.start(20);
    app->FormCreate();
    answer.stop();
    hub.Attach(app->Screen(), app->Router());
    host.Form().SetDesktopInputHook([this] { hub.DesktopInput(); });
    host.Form().ScreenCreated();
    QObject::connect(&inbox, &QSocketNotifier::activated, &host.Form(), [this] { hub.ServeInbox(); });
    EXPECT_TRUE(server.Open(IpcSocketPath(folder.path(), kViewerSocketName)));
    app->FormShow();
    host.Form().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&host.Form()));
  }
  ~WindowAndViewer() override {
    if (!host.Form().Closed()) app->FormClose();
    server.Close();
  }

  std::string InfoLine() {
    ChScreen& s = app->Screen();
    return s.Text(1, s.KeyBarRow() - 1, 8);
  }

  TempFolder folder;
  QtHost host;
  ViewerHub hub;
  ViewerSocketServer server;
  QSocketNotifier inbox{hub.InboxFd(), QSocketNotifier::Read};
  std::unique_ptr<Application> app;
};

TEST_F(WindowAndViewer, BothShowTheSameScreenAndTheWindowTakesTheKeyboardBack) {
  SeamViewer viewer(IpcSocketPath(folder.path(), kViewerSocketName), "alice", true);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto k = viewer.Last<seam::Keyboard>();
    return k && k->youHoldIt && viewer.Matches(app->Screen());
  }, 10000));
  EXPECT_EQ(InfoLine(), " 編集   ");

  // The viewer's key turns the page in the window.
  viewer.Key(vk::F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return InfoLine() == " 設定   "; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.Matches(app->Screen()); }, 10000));

  // A key at the window acts and takes the keyboard: the viewer is told, its keys wait.
  QTest::keyClick(&host.Form(), Qt::Key_Escape);
  EXPECT_EQ(InfoLine(), " 編集   ");
  EXPECT_EQ(hub.KeyboardHolder(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto k = viewer.Last<seam::Keyboard>();
    return k && !k->youHoldIt && k->holderViewerId == 0 && viewer.Matches(app->Screen());
  }, 10000));
  viewer.Key(vk::F9);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.All<seam::Notice>().empty(); }, 10000));
  EXPECT_EQ(InfoLine(), " 編集   ");
}

}  // namespace
}  // namespace qzt::shell
