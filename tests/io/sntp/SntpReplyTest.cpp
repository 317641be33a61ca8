// Which answers may set the clock: one row per reject, each a good answer with one fault.
#include "io/sntp/SntpReply.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace qzt {
namespace {

using Answer = std::array<uint8_t, 48>;

constexpr uint64_t kRequestTransmit = 0x8BADF00DDEADBEEFull;

void Put64(Answer& a, int at, uint64_t v) {
  for (int i = 0; i < 8; ++i) a[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// LI 0, version 1, mode 4, stratum 2, answering kRequestTransmit with 2025-12-13 08:00:00.5 UTC.
Answer GoodAnswer() {
  Answer a{};
  a[0] = 0x0C;
  a[1] = 2;
  a[12] = 'G', a[13] = 'P', a[14] = 'S';
  Put64(a, 24, kRequestTransmit);
  Put64(a, 40, (uint64_t{3974601600u} << 32) | 0x80000000u);
  return a;
}

TEST(SntpReply, EachFaultHasItsReject) {
  struct Case {
    const char* what;
    std::function<void(Answer&)> fault;
    std::size_t length;
    SntpReject reject;
    bool foreign;  // passed over: the query waits on
    const char* reason;
  };
  const Case cases[] = {
      {"good", [](Answer&) {}, 48, SntpReject::None, false, ""},
      {"broadcast mode", [](Answer& a) { a[0] = 0x0D; }, 48, SntpReject::None, false, ""},
      {"stratum 15, LI 2", [](Answer& a) { a[0] |= 0x80, a[1] = 15; }, 48, SntpReject::None, false, ""},
      {"47 bytes", [](Answer&) {}, 47, SntpReject::TooShort, true, "応答が短すぎる"},
      {"originate off by one", [](Answer& a) { a[31] ^= 1; }, 48, SntpReject::NotOurRequest, true,
       "要求と対応しない応答"},
      {"client mode", [](Answer& a) { a[0] = 0x0B; }, 48, SntpReject::BadMode, false,
       "応答のモードが不正 (mode 3)"},
      {"kiss-of-death", [](Answer& a) { a[0] = 0xCC, a[1] = 0, a[12] = 'R', a[13] = 'A', a[14] = 'T', a[15] = 'E'; },
       48, SntpReject::KissOfDeath, false, "サーバが要求を拒否 (KoD RATE)"},
      {"leap indicator 3", [](Answer& a) { a[0] = 0xCC; }, 48, SntpReject::Unsynchronised, false,
       "サーバの時刻が未同期 (LI 3)"},
      {"stratum 16", [](Answer& a) { a[1] = 16; }, 48, SntpReject::BadStratum, false,
       "サーバの階層が不正 (stratum 16)"},
      {"transmit 0", [](Answer& a) { Put64(a, 40, 0); }, 48, SntpReject::NoTransmitTime, false,
       "応答に送信時刻がない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer a = GoodAnswer();
    c.fault(a);
    const SntpReply r = CheckSntpReply(a.data(), c.length, kRequestTransmit);
    EXPECT_EQ(r.reject, c.reject);
    EXPECT_EQ(SntpRejectIsForeign(r.reject), c.foreign);
    EXPECT_EQ(SntpRejectText(r), c.reason);
    if (c.reject == SntpReject::None) {
      EXPECT_EQ(r.unixMs, 1765612800500);
    }
  }
}

// The answer that once set the clock to 2036: every timestamp 0, so it answers no request.
TEST(SntpReply, AZeroedKissOfDeathAnswersNoRequest) {
  Answer a{};
  a[0] = 0xE4;  // LI 3, version 4, mode 4
  a[12] = 'R', a[13] = 'A', a[14] = 'T', a[15] = 'E';
  EXPECT_EQ(CheckSntpReply(a.data(), a.size(), kRequestTransmit).reject, SntpReject::NotOurRequest);
  // Echoing the request's timestamp, it is the kiss-of-death it says it is.
  Put64(a, 24, kRequestTransmit);
  EXPECT_EQ(CheckSntpReply(a.data(), a.size(), kRequestTransmit).reject, SntpReject::KissOfDeath);
}

TEST(SntpReply, KissCodeCarriesNoRawBytesIntoTheLog) {
  struct Case {
    uint8_t code[4];
    const char* text;
  };
  const Case cases[] = {
      {{'D', 'E', 'N', 'Y'}, "DENY"},
      {{'N', 'O', 0, 0}, "NO"},
      {{'R', 0x0A, 0xFF, 0x1B}, "R???"},
      {{0, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    Answer a = GoodAnswer();
    a[1] = 0;
    for (int i = 0; i < 4; ++i) a[12 + i] = c.code[i];
    const SntpReply r = CheckSntpReply(a.data(), a.size(), kRequestTransmit);
    ASSERT_EQ(r.reject, SntpReject::KissOfDeath);
    EXPECT_EQ(r.kissCode, c.text);
  }
}

}  // namespace
}  // namespace qzt
