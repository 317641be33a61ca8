#pragma once
// Sets the computer's clock from time servers: one simple SNTP request per server, in list
// order, until one answer sets the clock (through the ClockSetter). Keeps the server list
// and the log of adjustments ("SNTPC.LOG" in the program folder, Shift-JIS).
//
// An answer sets the clock only when it answers this request (its originate timestamp is the
// request's random transmit timestamp), comes from a synchronised server in server mode and
// moves the clock by no more than the step limit; anything else is that server's failure,
// logged with the reason, and the next server is asked.
//
// The lists and texts are guarded by a small lock; a query runs without it, so the settings
// dialog can read the lists while a worker thread waits for a server. Log lines reach the
// log file as they are written, in the order they are added.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ClockSetter.h"
#include "io/sntp/SntpPacket.h"
#include "io/sntp/SntpReply.h"

namespace qzt {

inline constexpr const char* kSntpLogFileName = "SNTPC.LOG";

using SntpRejectCounts = std::array<std::atomic<uint64_t>, kSntpRejectKinds>;

class SntpClient {
 public:
  using TimeSource = std::function<std::chrono::system_clock::time_point()>;

  explicit SntpClient(ClockSetter& clock) : clock_(clock) {}

  // --- the server list and the log (any thread) ---
  int AddSntpServer(const std::string& name, int position);
  std::vector<std::string> Servers() const;
  void SetServers(const std::vector<std::string>& servers);  // replaces, by the same rules
  std::vector<std::string> Log() const;
  void ClearLog();
  // The file each new log line is appended to (and flushed) when it is written; a trim or a
  // clearing replaces it whole. Without one the log stays in memory until SaveLog.
  void SetLogFile(const std::string& path);
  bool LoadLog(const std::string& path);
  bool SaveLog(const std::string& path) const;

  // A change of the clock larger than this many seconds (either way) is refused.
  void SetMaxStepSeconds(int64_t seconds) { maxStepSeconds_ = seconds; }
  int64_t MaxStepSeconds() const { return maxStepSeconds_; }
  // Dry run: everything but setting the clock; the lines of found times say so.
  void SetDryRun(bool on) { dryRun_ = on; }

  // One query and clock setting. Blocks up to the timeout (plus a name look-up).
  bool SntpQuery(const std::string& server);
  // Tries the servers in order, logs a line per server tried, trims the log; returns the
  // text of the last server tried (or the time and "サーバ未指定" without servers).
  std::string SntpAdjust();
  // The settings dialog's test of one server: one query, its line appended to the log
  // (without trimming) and returned.
  std::string SntpTest(const std::string& server);

  std::string LastError() const;
  std::string LastResult() const;

  // How many answers were turned down for each reason since the start.
  uint64_t RejectCount(SntpReject reject) const;

  // For tests: where the servers listen, the local port, the wait and the time now.
  void SetServerPort(uint16_t port) { serverPort_ = port; }
  void SetLocalPort(uint16_t port) { localPort_ = port; }
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  void SetTimeSource(TimeSource now) { now_ = std::move(now); }

 private:
  // The query itself: false with the failure's message, true with the result text.
  bool Query(const std::string& server, std::string& message, std::string& result);
  int64_t NowMs() const;
  // The log line of a query that ended as `ok`.
  std::string LineOf(bool ok, const std::string& server) const;
  void AddLogLine(const std::string& line);
  void TrimLog();

  ClockSetter& clock_;
  TimeSource now_;
  mutable std::mutex mutex_;
  std::vector<std::string> servers_;
  std::vector<std::string> log_;
  std::string lastError_;
  std::string lastResult_;
  // Taken before mutex_ by whoever writes the log file, so the file gets the lines in order.
  mutable std::mutex fileMutex_;
  std::string logPath_;
  bool rewriteLogFile_ = false;  // the file misses lines or ends in half a line
  SntpRejectCounts rejects_{};
  std::atomic<int64_t> maxStepSeconds_{kDefaultSntpMaxStepSeconds};
  std::atomic<bool> dryRun_{false};
  uint16_t serverPort_ = 123;
  uint16_t localPort_ = 1024;
  std::chrono::milliseconds timeout_{5000};
};

}  // namespace qzt
