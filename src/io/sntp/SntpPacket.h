#pragma once
// The SNTP request and answer, the server list and log rules, and the texts of an
// adjustment. Pure: bytes and times in, bytes and texts out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qzt {

constexpr std::size_t kSntpPacketSize = 48;
constexpr int kSntpLogLimit = 100;  // an adjustment leaves at most 99 lines

// 48 bytes: leap indicator 0, version 1, mode 3 (client); bytes 40..47 the transmit
// timestamp (big-endian), which the server copies into its answer's originate timestamp.
// A random value there ties the answer to this request; the rest is 0.
std::array<uint8_t, kSntpPacketSize> MakeSntpRequest(uint64_t transmitTimestamp);

// The transmit time of an answer (bytes 40..47, big-endian): the moment it stands for in
// milliseconds since 1970-01-01 UTC. False for an answer shorter than 48 bytes.
bool SntpTransmitTime(const uint8_t* answer, std::size_t length, int64_t& unixMs);

// The seconds field read as seconds since 1970 (unsigned 32-bit arithmetic, as the clocks
// in the field count).
uint32_t SntpUnixSeconds(uint32_t ntpSeconds);
// A fraction of 2^-32 s in whole milliseconds, rounded (may give 1000).
int SntpFractionMs(uint32_t fraction);

// "yy/mm/dd hh:nn:ss" of a local time.
std::string SntpDateTimeText(const std::tm& local);
// The signed size of a change: "+03.250" (seconds and milliseconds) below one minute,
// beyond that the whole of it in days and time, "+3d 04:05:06.250", so that a jump of years
// never reads as seconds. A change of exactly 0 is "-00.000".
std::string SntpChangeText(int64_t changeMs);
// "26/12/15 09:00:00 → 09:00:03 (+03.250)": the time before, the time after and the change.
std::string SntpResultText(const std::tm& before, const std::tm& after, int64_t changeMs);
// The time, a blank, a blank and the message.
std::string SntpErrorText(const std::tm& now, std::string_view message);
// Why a change larger than the limit was not made: "時刻差が上限を超えるため未設定
// (+3d 04:05:06.250 > 86400秒)".
std::string SntpStepRefusedText(int64_t changeMs, int64_t maxStepSeconds);

// Ends the log line of an adjustment that found the time but, in a dry run, left the clock.
inline constexpr const char* kSntpDryRunMark = " (dry run: clock unchanged)";
// The largest change the clock is set by, unless the settings say otherwise: one day.
inline constexpr int64_t kDefaultSntpMaxStepSeconds = 86400;

// Adds a server name: at `position`, or appended (-1) when it is not in the list yet. Empty
// names are left out. Returns the count.
int AddSntpServer(std::vector<std::string>& servers, const std::string& name, int position);
// Deletes the oldest lines until fewer than 100 remain.
void TrimSntpLog(std::vector<std::string>& log);

// The texts of the query's failures.
namespace sntp_text {
inline constexpr const char* NoServer = "サーバ未指定";
inline constexpr const char* SocketFailed = "ソケット作成失敗";
inline constexpr const char* BindFailed = "受信ポート番号の指定失敗";
inline constexpr const char* HostFailed = "ホストアドレス取得失敗";
inline constexpr const char* SendFailed = "サーバへの送信失敗";
inline constexpr const char* Timeout = "タイムアウト";
inline constexpr const char* ReceiveFailed = "サーバからの受信失敗";
}  // namespace sntp_text

}  // namespace qzt
