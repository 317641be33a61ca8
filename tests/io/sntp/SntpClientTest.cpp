// The SNTP client against a real server (chronyd) and a silent address, with a clock
// setter that only records: no test changes this machine's clock.
#include "io/sntp/SntpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "ChronyServer.h"
#include "RecordingClockSetter.h"
#include "TempFolder.h"
#include "io/sntp/SntpAdjustWorker.h"
#include "util/FileIo.h"
#include "util/ShiftJis.h"

namespace qzt {
namespace {

using namespace std::chrono;

constexpr const char* kServer = "127.0.0.2";
constexpr const char* kSilent = "127.0.0.3";  // nothing listens there

using testkit::RecordingClockSetter;

// "yy/mm/dd hh:nn:ss → hh:nn:ss (+ss.zzz)  server"
const std::regex kSuccessLine(
    R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d → \d\d:\d\d:\d\d \([+-]\d\d\.\d\d\d\)  127\.0\.0\.2)");
const std::regex kTimeoutLine(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d  タイムアウト  127\.0\.0\.3)");

TEST(SntpClient, SetsTheClockFromARealServer) {
  testkit::ChronyServer chrony(kServer);
  ASSERT_TRUE(chrony.Ready()) << "chronyd did not serve on " << kServer;
  RecordingClockSetter clock;
  SntpClient client(clock);
  ASSERT_TRUE(client.SntpQuery(kServer)) << client.LastError();
  ASSERT_EQ(clock.times.size(), 1u);
  // chronyd serves this machine's own time.
  EXPECT_LT(abs(duration_cast<milliseconds>(clock.times[0] - system_clock::now()).count()), 2000);
  EXPECT_TRUE(std::regex_match(client.LastResult() + "  127.0.0.2", kSuccessLine))
      << client.LastResult();
  EXPECT_EQ(client.LastError(), "");
  EXPECT_TRUE(client.Log().empty()) << "a single query logs nothing";

  // A refused setting is a failure that says why.
  clock.accept = false;
  EXPECT_FALSE(client.SntpQuery(kServer));
  EXPECT_NE(client.LastError().find("  Operation not permitted"), std::string::npos)
      << client.LastError();
}

TEST(SntpClient, AdjustGoesOnPastASilentServerAndStopsAtTheFirstAnswer) {
  testkit::ChronyServer chrony(kServer);
  ASSERT_TRUE(chrony.Ready());
  RecordingClockSetter clock;
  SntpClient client(clock);
  for (const char* s : {kSilent, kServer, "127.0.0.4"}) client.AddSntpServer(s, -1);
  const auto started = steady_clock::now();
  const std::string text = client.SntpAdjust();
  EXPECT_GE(steady_clock::now() - started, seconds(5)) << "the silent server has 5 s";
  const std::vector<std::string> log = client.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(std::regex_match(log[0], kTimeoutLine)) << log[0];
  EXPECT_TRUE(std::regex_match(log[1], kSuccessLine)) << log[1];
  EXPECT_EQ(text, log[1]);
  EXPECT_EQ(clock.times.size(), 1u);
}

TEST(SntpClient, FailuresBeforeTheServerIsAsked) {
  RecordingClockSetter clock;
  SntpClient client(clock);
  // No servers: the time and the message, nothing logged.
  const std::string none = client.SntpAdjust();
  EXPECT_TRUE(std::regex_match(none, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d  サーバ未指定)")))
      << none;
  EXPECT_TRUE(client.Log().empty());

  EXPECT_FALSE(client.SntpQuery(""));
  EXPECT_NE(client.LastError().find("  サーバ未指定"), std::string::npos);
  EXPECT_FALSE(client.SntpQuery("no-such-host.invalid"));
  EXPECT_NE(client.LastError().find("  ホストアドレス取得失敗"), std::string::npos)
      << client.LastError();

  // Another program holds the local port.
  int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(1024);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  EXPECT_FALSE(client.SntpQuery(kServer));
  EXPECT_NE(client.LastError().find("  受信ポート番号の指定失敗"), std::string::npos);
  ::close(holder);
  EXPECT_TRUE(clock.times.empty());
}

TEST(SntpClient, AnAnswerFromAnotherSenderIsNotTaken) {
  RecordingClockSetter clock;
  SntpClient client(clock);
  client.SetTimeout(milliseconds(800));
  std::thread rogue([] {
    std::this_thread::sleep_for(milliseconds(200));
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    from.sin_port = htons(123);
    ::inet_pton(AF_INET, "127.0.0.9", &from.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    to.sin_port = htons(1024);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    uint8_t answer[48] = {0x0C};
    answer[40] = 0xF0;  // some time in 2027
    ::sendto(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
  });
  EXPECT_FALSE(client.SntpQuery(kSilent));
  rogue.join();
  EXPECT_NE(client.LastError().find("タイムアウト"), std::string::npos) << client.LastError();
  EXPECT_TRUE(clock.times.empty());
}

std::string LogFileText(const TempFolder& dir) {
  return SjisToUtf8(ReadWholeFile(dir.Path(kSntpLogFileName)).value_or("<missing>"));
}

TEST(SntpClient, AnAdjustmentTrimsTheLogAndItsFileAtOnce) {
  TempFolder dir;
  std::string old;
  for (int i = 0; i < 120; ++i) old += "行" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(dir.Path(kSntpLogFileName), Utf8ToSjis(old)));
  RecordingClockSetter clock;
  SntpClient client(clock);
  ASSERT_TRUE(client.LoadLog(dir.Path(kSntpLogFileName)));
  client.SetLogFile(dir.Path(kSntpLogFileName));
  ASSERT_EQ(client.Log().size(), 120u);
  EXPECT_EQ(client.Log()[0], "行0");
  client.SetTimeout(milliseconds(200));
  client.AddSntpServer(kSilent, -1);
  client.SntpAdjust();
  const std::vector<std::string> log = client.Log();
  ASSERT_EQ(log.size(), 99u);
  EXPECT_EQ(log[0], "行22");
  EXPECT_NE(log.back().find("タイムアウト  127.0.0.3"), std::string::npos);

  // Without waiting for the close: the file is the trimmed log, in Shift-JIS.
  std::string expected;
  for (const std::string& line : log) expected += line + "\r\n";
  EXPECT_EQ(LogFileText(dir), expected);
  ASSERT_TRUE(client.SaveLog(dir.Path(kSntpLogFileName)));
  EXPECT_EQ(LogFileText(dir), expected);
}

TEST(SntpClient, EachLogLineReachesTheFileWhenItIsWritten) {
  TempFolder dir;
  // A write cut short left half a line behind.
  ASSERT_TRUE(WriteFileAtomic(dir.Path(kSntpLogFileName), Utf8ToSjis("行0\r\n行1の半")));
  RecordingClockSetter clock;
  SntpClient client(clock);
  client.SetTimeout(milliseconds(200));
  ASSERT_TRUE(client.LoadLog(dir.Path(kSntpLogFileName)));
  client.SetLogFile(dir.Path(kSntpLogFileName));
  const std::string first = client.SntpTest(kSilent);
  EXPECT_EQ(LogFileText(dir), "行0\r\n行1の半\r\n" + first + "\r\n");
  const std::string second = client.SntpTest("");
  EXPECT_EQ(LogFileText(dir), "行0\r\n行1の半\r\n" + first + "\r\n" + second + "\r\n");

  client.ClearLog();
  EXPECT_EQ(LogFileText(dir), "");
  const std::string third = client.SntpTest("");
  EXPECT_EQ(LogFileText(dir), third + "\r\n");
  EXPECT_EQ(client.Log(), std::vector<std::string>{third});
}

TEST(SntpAdjustWorker, AdjustsAwayFromTheCallerAndHandsTheTextOnOnce) {
  RecordingClockSetter clock;
  SntpClient client(clock);
  client.SetTimeout(milliseconds(300));
  client.AddSntpServer(kSilent, -1);
  SntpAdjustWorker worker(client);
  const auto started = steady_clock::now();
  ASSERT_TRUE(worker.Start());
  EXPECT_LT(steady_clock::now() - started, milliseconds(100)) << "Start never waits for a server";
  EXPECT_FALSE(worker.Start()) << "one adjustment at a time";
  std::string text;
  while (!worker.TakeResult(text)) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_NE(text.find("タイムアウト  127.0.0.3"), std::string::npos) << text;
  EXPECT_FALSE(worker.TakeResult(text));
  // The dialog's test of one server logs its line.
  ASSERT_TRUE(worker.StartTest(kSilent)) << "the next one may start";
  worker.Join();
  ASSERT_TRUE(worker.TakeResult(text));
  EXPECT_NE(text.find("タイムアウト  127.0.0.3"), std::string::npos) << text;
  EXPECT_EQ(client.Log().size(), 2u);
  EXPECT_EQ(client.Log().back(), text);
}

}  // namespace
}  // namespace qzt
