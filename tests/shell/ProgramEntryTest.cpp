// The qzt program itself: one instance per folder, and --send as the client of the running
// one. The program runs headless here; a second instance ends before it would open a window.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>

#include "SerialPortsOff.h"
#include "TempFolder.h"

namespace qzt {
namespace {

// The program is built next to this test.
QString Program() {
  const char* tools = std::getenv("QZT_TEST_TOOLS");
  const QString folder = tools ? QString::fromLocal8Bit(tools) : QCoreApplication::applicationDirPath();
  return folder + "/qzt";
}

struct Outcome {
  int exitCode = -1000;
  QString errors;
};

Outcome RunQzt(const QStringList& args) {
  QProcess p;
  p.start(Program(), args);
  EXPECT_TRUE(p.waitForFinished(20000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(ProgramEntry, SendWithoutARunningProgramFailsWithAMessage) {
  TempFolder folder;
  const Outcome o = RunQzt({"--send", "BLKOUT", "--folder", QString::fromStdString(folder.path())});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_TRUE(o.errors.startsWith("qzt: ")) << o.errors.toStdString();
}

TEST(ProgramEntry, ASecondInstanceEndsAtOnceAndSendReachesTheFirst) {
  TempFolder folder;
  KeepOffRealSerialPorts(folder.path());
  const QString dir = QString::fromStdString(folder.path());
  QProcess first;
  first.start(Program(), {"--headless", "--init-if-missing", "--folder", dir});
  ASSERT_TRUE(first.waitForStarted(5000));
  // The first one is up once it shows its status panels (the channel opens before them).
  QByteArray seen;
  while (!seen.contains("status[2]") && first.waitForReadyRead(20000))
    seen += first.readAllStandardOutput();
  ASSERT_TRUE(seen.contains("status[2]")) << seen.toStdString();
  const Outcome sent = RunQzt({"--send", "BLKOUT", "--folder", dir});
  EXPECT_EQ(sent.exitCode, 0) << sent.errors.toStdString();

  const Outcome second = RunQzt({"--folder", dir});  // would open a window
  EXPECT_EQ(second.exitCode, 255);                 // -1
  EXPECT_TRUE(second.errors.isEmpty()) << second.errors.toStdString();

  first.terminate();  // SIGTERM: an orderly close
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.Path("MRVQDAT.ENV")));
}

}  // namespace
}  // namespace qzt
