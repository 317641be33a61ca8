// The SNTP client against a server that lies: crafted answers are refused with their reason,
// the next server is asked, answers to other requests are passed over, and no answer moves
// the clock by more than the step limit. The clock setter only records.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "ChronyServer.h"
#include "FakeSntpServer.h"
#include "RecordingClockSetter.h"
#include "io/sntp/SntpClient.h"

namespace qzt {
namespace {

using namespace std::chrono;
using testkit::FakeSntpServer;
using testkit::HonestAnswer;
using testkit::RecordingClockSetter;
using testkit::SntpBytes;

constexpr const char* kLiar = "127.0.0.5";
constexpr const char* kChrony = "127.0.0.2";

const std::regex kTime(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");

int64_t NowMs() {
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// An honest answer with the present time, changed by `fault`.
FakeSntpServer::Answers Faulty(std::function<void(SntpBytes&)> fault) {
  return [fault](const SntpBytes& request) {
    SntpBytes a = HonestAnswer(request, NowMs());
    fault(a);
    return std::vector<SntpBytes>{a};
  };
}

TEST(SntpClientChecks, ARefusedAnswerIsThatServersFailureAndTheNextServerIsAsked) {
  testkit::ChronyServer chrony(kChrony);
  ASSERT_TRUE(chrony.Ready()) << "chronyd did not serve on " << kChrony;
  struct Case {
    const char* what;
    std::function<void(SntpBytes&)> fault;
    SntpReject reject;
    const char* reason;
  };
  const uint64_t year2035 = testkit::NtpTimestampOf(2081496800000);
  const Case cases[] = {
      {"kiss-of-death",
       [](SntpBytes& a) {
         a[0] = 0xCC, a[1] = 0;
         a[12] = 'R', a[13] = 'A', a[14] = 'T', a[15] = 'E';
         for (int i = 32; i < 48; ++i) a[i] = 0;
       },
       SntpReject::KissOfDeath, "サーバが要求を拒否 (KoD RATE)"},
      {"unsynchronised", [](SntpBytes& a) { a[0] |= 0xC0; }, SntpReject::Unsynchronised,
       "サーバの時刻が未同期 (LI 3)"},
      {"stratum 16", [](SntpBytes& a) { a[1] = 16; }, SntpReject::BadStratum,
       "サーバの階層が不正 (stratum 16)"},
      {"symmetric mode",
       [year2035](SntpBytes& a) {
         a[0] = (a[0] & 0xF8) | 1;
         testkit::WriteNtpTimestamp(a.data() + 40, year2035);
       },
       SntpReject::BadMode, "応答のモードが不正 (mode 1)"},
      {"no transmit time", [](SntpBytes& a) { testkit::WriteNtpTimestamp(a.data() + 40, 0); },
       SntpReject::NoTransmitTime, "応答に送信時刻がない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSntpServer liar(kLiar, Faulty(c.fault));
    ASSERT_TRUE(liar.Ready());
    RecordingClockSetter clock;
    SntpClient client(clock);
    client.SetServers({kLiar, kChrony});
    const std::string text = client.SntpAdjust();
    const std::vector<std::string> log = client.Log();
    ASSERT_EQ(log.size(), 2u) << text;
    // The time, the reason, the server.
    EXPECT_TRUE(std::regex_match(log[0].substr(0, 17), kTime)) << log[0];
    EXPECT_EQ(log[0].substr(17), "  " + std::string(c.reason) + "  127.0.0.5");
    EXPECT_NE(log[1].find(" → "), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("  127.0.0.2"), std::string::npos) << log[1];
    EXPECT_EQ(text, log[1]);
    ASSERT_EQ(clock.times.size(), 1u) << "only chronyd's time is set";
    EXPECT_LT(abs(duration_cast<milliseconds>(clock.times[0] - system_clock::now()).count()), 2000);
    EXPECT_EQ(client.RejectCount(c.reject), 1u);
  }
}

// The answer that once moved the clock to 2036: LI 3, stratum 0, "RATE", every timestamp 0.
// It answers no request, so the query goes on waiting and times out.
TEST(SntpClientChecks, AZeroedKissOfDeathNeverSetsTheClock) {
  FakeSntpServer liar(kLiar, [](const SntpBytes&) {
    SntpBytes a{};
    a[0] = 0xE4;
    a[12] = 'R', a[13] = 'A', a[14] = 'T', a[15] = 'E';
    return std::vector<SntpBytes>{a};
  });
  ASSERT_TRUE(liar.Ready());
  RecordingClockSetter clock;
  SntpClient client(clock);
  client.SetTimeout(milliseconds(500));
  EXPECT_FALSE(client.SntpQuery(kLiar));
  EXPECT_NE(client.LastError().find("  タイムアウト"), std::string::npos) << client.LastError();
  EXPECT_TRUE(clock.times.empty());
  EXPECT_EQ(client.RejectCount(SntpReject::NotOurRequest), 1u);
}

// Each request carries its own random transmit timestamp; an answer with another originate
// timestamp is passed over and the right one, arriving after it, is taken.
TEST(SntpClientChecks, OnlyTheAnswerToThisRequestCounts) {
  const int64_t serverMs = NowMs() + 2000;
  FakeSntpServer liar(kLiar, [serverMs](const SntpBytes& request) {
    SntpBytes stale = HonestAnswer(request, serverMs + 1000LL * 86400 * 1000);
    stale[31] ^= 0x01;
    return std::vector<SntpBytes>{stale, HonestAnswer(request, serverMs)};
  });
  ASSERT_TRUE(liar.Ready());
  RecordingClockSetter clock;
  SntpClient client(clock);
  ASSERT_TRUE(client.SntpQuery(kLiar)) << client.LastError();
  ASSERT_TRUE(client.SntpQuery(kLiar)) << client.LastError();
  ASSERT_EQ(clock.times.size(), 2u);
  for (const auto& set : clock.times)
    EXPECT_EQ(duration_cast<milliseconds>(set.time_since_epoch()).count(), serverMs);
  EXPECT_EQ(client.RejectCount(SntpReject::NotOurRequest), 2u);

  const std::vector<SntpBytes> requests = liar.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const uint64_t first = testkit::ReadNtpTimestamp(requests[0].data() + 40);
  const uint64_t second = testkit::ReadNtpTimestamp(requests[1].data() + 40);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
}

// The clock moves by at most MaxStepSeconds; the text shows the whole change either way.
TEST(SntpClientChecks, AChangeBeyondTheStepLimitIsNotMade) {
  const int64_t nowMs = 1797500000000;  // the client's clock, held still
  struct Case {
    int64_t maxStepSeconds;  // 0: the default
    int64_t changeMs;
    bool set;
    const char* text;
  };
  const Case cases[] = {
      {0, 3250, true, "(+03.250)"},
      {0, 3661250, true, "(+0d 01:01:01.250)"},
      {0, -86400000, true, "(-1d 00:00:00.000)"},
      {0, 86400001, false, "時刻差が上限を超えるため未設定 (+1d 00:00:00.001 > 86400秒)"},
      {0, 283996800000, false, "時刻差が上限を超えるため未設定 (+3287d 00:00:00.000 > 86400秒)"},
      {10, -10500, false, "時刻差が上限を超えるため未設定 (-10.500 > 10秒)"},
      {10, 10000, true, "(+10.000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeSntpServer liar(kLiar, [&](const SntpBytes& request) {
      return std::vector<SntpBytes>{HonestAnswer(request, nowMs + c.changeMs)};
    });
    ASSERT_TRUE(liar.Ready());
    RecordingClockSetter clock;
    SntpClient client(clock);
    client.SetTimeSource([nowMs] { return system_clock::time_point(milliseconds(nowMs)); });
    if (c.maxStepSeconds) client.SetMaxStepSeconds(c.maxStepSeconds);
    const std::string line = client.SntpTest(kLiar);
    EXPECT_NE(line.find(std::string(c.text) + "  127.0.0.5"), std::string::npos) << line;
    EXPECT_EQ(clock.times.size(), c.set ? 1u : 0u) << line;
  }
}

TEST(SntpClientChecks, ADryRunFindsTheTimeAndSaysTheClockWasLeft) {
  const int64_t serverMs = NowMs() + 3000;
  FakeSntpServer liar(kLiar, [serverMs](const SntpBytes& request) {
    return std::vector<SntpBytes>{HonestAnswer(request, serverMs)};
  });
  ASSERT_TRUE(liar.Ready());
  RecordingClockSetter clock;
  SntpClient client(clock);
  client.SetDryRun(true);
  client.SetServers({kLiar});
  const std::string text = client.SntpAdjust();
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d → \d\d:\d\d:\d\d \(\+0\d\.\d\d\d\)  127\.0\.0\.5 \(dry run: clock unchanged\))")))
      << text;
  EXPECT_EQ(client.Log(), std::vector<std::string>{text});
  EXPECT_TRUE(clock.times.empty());
  // A test of the server says so too.
  EXPECT_NE(client.SntpTest(kLiar).find("(dry run: clock unchanged)"), std::string::npos);
  EXPECT_TRUE(clock.times.empty());
}

}  // namespace
}  // namespace qzt
