// The system settings dialog in the desktop program: page 2 F1 opens it modally, its tabs
// stand in their order, and a control of each tab changes the running settings at once.
#include "shell/dialogs/SystemSettingsDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/settings/SystemSettingsTexts.h"
#include "shell/QtHost.h"

namespace qzt::shell {
namespace {

TEST(SystemSettingsDialog, OpensFromPage2F1AndEachTabDrivesTheSettings) {
  TempFolder folder;
  QtHost host(folder.path());
  AppOptions options = TestProgramOptions(folder.path());
  Application app(options, host);
  host.Attach(app);
  QTimer closeBoxes;  // the start-up's notice that the new data set was initialised
  QObject::connect(&closeBoxes, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  closeBoxes.start(20);
  app.FormCreate();
  closeBoxes.stop();
  host.Form().ScreenCreated();
  app.FormShow();
  host.Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host.Form()));

  bool seen = false;
  QTimer operate;
  QObject::connect(&operate, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<SystemSettingsDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("システム設定"));
    QTabWidget* tabs = dialog->Tabs();
    ASSERT_EQ(tabs->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(settings_text::kTabs[i]));
    EXPECT_TRUE(dialog->CloseButton()->isDefault());

    // 全般: "25fps" stores time unit 3.
    dialog->TimeUnitGroup()->button(2)->click();
    EXPECT_EQ(PackedCopy(app.Env().Env.TimeUnit), 3);
    // DMX: Net 1, Sub-Net A, Universe 3.
    dialog->OutputNet()->setCurrentIndex(1);
    dialog->OutputSubNet()->setCurrentIndex(10);
    dialog->OutputUniverse()->setCurrentIndex(3);
    EXPECT_EQ(app.Env().TxUniverse, 419);
    // その他のインターフェイス: a port out of range is ignored, a good one shown.
    dialog->OscPortEdit()->setText("49152");
    dialog->OscPortButton()->click();
    EXPECT_EQ(dialog->OscPortLabel()->text(), "8000");
    dialog->OscPortEdit()->setText("9000");
    dialog->OscPortButton()->click();
    EXPECT_EQ(dialog->OscPortLabel()->text(), "9000");
    // 時刻合わせ: the second server moves up.
    const QString second = dialog->ServerList()->item(1)->text();
    EXPECT_FALSE(dialog->UpServerButton()->isEnabled());
    dialog->ServerList()->setCurrentRow(1);
    ASSERT_TRUE(dialog->UpServerButton()->isEnabled());
    dialog->UpServerButton()->click();
    EXPECT_EQ(dialog->ServerList()->item(0)->text(), second);
    EXPECT_EQ(dialog->ServerList()->currentRow(), 0);
    // 高度な設定: five chase parts.
    dialog->ExChasePartBox()->click();
    EXPECT_TRUE(app.Env().ExChasePart);

    dialog->CloseButton()->click();
  });
  operate.start(20);
  QTest::keyClick(&host.Form(), Qt::Key_F9);
  QTest::keyClick(&host.Form(), Qt::Key_F1);
  operate.stop();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Parts(app).VenueDevices().Sntp->Servers().size(), 4u);
  app.FormClose();
}

}  // namespace
}  // namespace qzt::shell
