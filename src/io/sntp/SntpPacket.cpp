#include "io/sntp/SntpPacket.h"

#include <algorithm>
#include <cstdio>

namespace qzt {
namespace {

// Seconds from 1900-01-01 to 1970-01-01, taken modulo 2^32.
constexpr uint32_t kNtpToUnix = 2085978496u;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::array<uint8_t, kSntpPacketSize> MakeSntpRequest(uint64_t transmitTimestamp) {
  std::array<uint8_t, kSntpPacketSize> request{};
  request[0] = 0x0B;
  for (int i = 0; i < 8; ++i)
    request[40 + i] = static_cast<uint8_t>(transmitTimestamp >> (56 - 8 * i));
  return request;
}

uint32_t SntpUnixSeconds(uint32_t ntpSeconds) { return ntpSeconds + kNtpToUnix; }

int SntpFractionMs(uint32_t fraction) {
  return static_cast<int>((uint64_t{fraction} * 1000 + (uint64_t{1} << 31)) >> 32);
}

bool SntpTransmitTime(const uint8_t* answer, std::size_t length, int64_t& unixMs) {
  if (length < kSntpPacketSize) return false;
  unixMs = int64_t{SntpUnixSeconds(BigEndian32(answer + 40))} * 1000 +
           SntpFractionMs(BigEndian32(answer + 44));
  return true;
}

std::string SntpDateTimeText(const std::tm& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", t.tm_year % 100,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string SntpChangeText(int64_t changeMs) {
  // Unsigned, so that the most negative value has a magnitude too.
  const uint64_t magnitude =
      changeMs < 0 ? uint64_t{0} - static_cast<uint64_t>(changeMs) : static_cast<uint64_t>(changeMs);
  const char* sign = changeMs > 0 ? "+" : "-";
  const int ms = static_cast<int>(magnitude % 1000);
  const uint64_t seconds = magnitude / 1000;
  char text[64];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%s%02d.%03d", sign, static_cast<int>(seconds), ms);
  } else {
    std::snprintf(text, sizeof text, "%s%llud %02d:%02d:%02d.%03d", sign,
                  static_cast<unsigned long long>(seconds / 86400),
                  static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60), ms);
  }
  return text;
}

std::string SntpResultText(const std::tm& before, const std::tm& after, int64_t changeMs) {
  char text[64];
  std::snprintf(text, sizeof text, "%s → %02d:%02d:%02d (", SntpDateTimeText(before).c_str(),
                after.tm_hour, after.tm_min, after.tm_sec);
  return text + SntpChangeText(changeMs) + ")";
}

std::string SntpErrorText(const std::tm& now, std::string_view message) {
  return SntpDateTimeText(now) + "  " + std::string(message);
}

std::string SntpStepRefusedText(int64_t changeMs, int64_t maxStepSeconds) {
  return "時刻差が上限を超えるため未設定 (" + SntpChangeText(changeMs) + " > " +
         std::to_string(maxStepSeconds) + "秒)";
}

int AddSntpServer(std::vector<std::string>& servers, const std::string& name, int position) {
  if (name.empty()) return static_cast<int>(servers.size());
  auto found = std::find(servers.begin(), servers.end(), name);
  if (position == -1) {
    if (found == servers.end()) servers.push_back(name);
    return static_cast<int>(servers.size());
  }
  if (found != servers.end()) servers.erase(found);
  if (position < 0 || position >= static_cast<int>(servers.size()))
    servers.push_back(name);
  else
    servers.insert(servers.begin() + position, name);
  return static_cast<int>(servers.size());
}

void TrimSntpLog(std::vector<std::string>& log) {
  if (log.size() >= static_cast<std::size_t>(kSntpLogLimit))
    log.erase(log.begin(), log.end() - (kSntpLogLimit - 1));
}

}  // namespace qzt
