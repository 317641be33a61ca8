// SNTP bytes, times and texts, the server list and the log limit.
#include "io/sntp/SntpPacket.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

std::tm Tm(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(SntpPacket, RequestIsVersionOneClientCarryingItsTransmitTimestamp) {
  const auto r = MakeSntpRequest(0x0123456789ABCDEFull);
  EXPECT_EQ(r[0], 0x0B);
  for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(r[i], 0) << i;
  const uint8_t transmit[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r[40 + i], transmit[i]) << i;
}

TEST(SntpPacket, TransmitTimeFromTheLastEightBytes) {
  struct Case {
    uint32_t seconds, fraction;
    int64_t unixMs;
  };
  const Case cases[] = {
      {2208988800u, 0, 0},                       // 1970-01-01
      {3974601600u, 0x40000000u, 1765612800250}, // 2025-12-13 08:00:00.250 UTC
      {3974601600u, 0x80000000u, 1765612800500},
      {3974601600u, 0x0020C49Bu, 1765612800000}, // 0.49999 ms rounds down
      {3974601600u, 0x0041893Au, 1765612800001}, // 1.0 ms
      {3974601600u, 0xFFFFFFFFu, 1765612801000}, // rounds up into the next second
  };
  for (const Case& c : cases) {
    uint8_t answer[48] = {};
    answer[0] = 0x0C;
    for (int i = 0; i < 4; ++i) {
      answer[40 + i] = static_cast<uint8_t>(c.seconds >> (24 - 8 * i));
      answer[44 + i] = static_cast<uint8_t>(c.fraction >> (24 - 8 * i));
    }
    answer[32] = 0xFF;  // the receive timestamp is not read
    int64_t ms = -1;
    ASSERT_TRUE(SntpTransmitTime(answer, sizeof answer, ms));
    EXPECT_EQ(ms, c.unixMs) << c.seconds << "/" << c.fraction;
  }
  int64_t ms = 7;
  uint8_t shortAnswer[47] = {};
  EXPECT_FALSE(SntpTransmitTime(shortAnswer, sizeof shortAnswer, ms));
  EXPECT_EQ(SntpFractionMs(0x80000000u), 500);
}

TEST(SntpPacket, ResultAndErrorTexts) {
  const std::tm before = Tm(2026, 3, 7, 18, 29, 58);
  struct Case {
    int64_t changeMs;
    std::tm after;
    const char* text;
  };
  const Case cases[] = {
      {3250, Tm(2026, 3, 7, 18, 30, 1), "26/03/07 18:29:58 → 18:30:01 (+03.250)"},
      {75500, Tm(2026, 3, 7, 18, 31, 13), "26/03/07 18:29:58 → 18:31:13 (+0d 00:01:15.500)"},
      {0, Tm(2026, 3, 7, 18, 29, 58), "26/03/07 18:29:58 → 18:29:58 (-00.000)"},
      {-1999, Tm(2026, 3, 7, 18, 29, 56), "26/03/07 18:29:58 → 18:29:56 (-01.999)"},
  };
  for (const Case& c : cases) EXPECT_EQ(SntpResultText(before, c.after, c.changeMs), c.text);
  EXPECT_EQ(SntpErrorText(Tm(2009, 11, 30, 7, 5, 9), sntp_text::Timeout),
            "09/11/30 07:05:09  タイムアウト");
}

// Below a minute the seconds and milliseconds; from a minute on the whole change, so that a
// jump of years never reads as seconds.
TEST(SntpPacket, ChangeTextShowsTheWholeChange) {
  struct Case {
    int64_t changeMs;
    const char* text;
  };
  const Case cases[] = {
      {0, "-00.000"},
      {3250, "+03.250"},
      {-1999, "-01.999"},
      {59999, "+59.999"},
      {60000, "+0d 00:01:00.000"},
      {-75500, "-0d 00:01:15.500"},
      {86400000 + 3723004, "+1d 01:02:03.004"},
      {300000000000, "+3472d 05:20:00.000"},  // the 9.5 years a forged answer once made
      {INT64_MIN, "-106751991167d 07:12:55.808"},
  };
  for (const Case& c : cases) EXPECT_EQ(SntpChangeText(c.changeMs), c.text) << c.changeMs;
  EXPECT_EQ(SntpStepRefusedText(90061500, 86400),
            "時刻差が上限を超えるため未設定 (+1d 01:01:01.500 > 86400秒)");
}

TEST(SntpPacket, ServerListKeepsEachNameOnce) {
  std::vector<std::string> list;
  EXPECT_EQ(AddSntpServer(list, "a", -1), 1);
  EXPECT_EQ(AddSntpServer(list, "b", -1), 2);
  EXPECT_EQ(AddSntpServer(list, "a", -1), 2);
  EXPECT_EQ(AddSntpServer(list, "", -1), 2);
  EXPECT_EQ(AddSntpServer(list, "c", 0), 3);
  EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(AddSntpServer(list, "c", 2), 3);  // moved down
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(AddSntpServer(list, "a", 9), 3);  // past the end: appended
  EXPECT_EQ(list, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(SntpPacket, LogKeepsTheNewest99Lines) {
  for (int size : {0, 99, 100, 150}) {
    std::vector<std::string> log;
    for (int i = 0; i < size; ++i) log.push_back(std::to_string(i));
    TrimSntpLog(log);
    EXPECT_EQ(log.size(), static_cast<std::size_t>(std::min(size, 99))) << size;
    if (!log.empty()) {
      EXPECT_EQ(log.back(), std::to_string(size - 1)) << size;
    }
  }
}

}  // namespace
}  // namespace qzt
