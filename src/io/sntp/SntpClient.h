#pragma once
// Sets the computer's clock from time servers: one simple SNTP request per server, in list
// order, until one answer sets the clock (through the ClockSetter). Keeps the server list
// and the log of adjustments ("SNTPC.LOG" in the program folder, Shift-JIS).
//
// The lists and texts are guarded by a small lock; a query runs without it, so the settings
// dialog can read the lists while a worker thread waits for a server.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ClockSetter.h"

namespace qzt {

inline constexpr const char* kSntpLogFileName = "SNTPC.LOG";

class SntpClient {
 public:
  explicit SntpClient(ClockSetter& clock) : clock_(clock) {}

  // --- the server list and the log (any thread) ---
  int AddSntpServer(const std::string& name, int position);
  std::vector<std::string> Servers() const;
  void SetServers(const std::vector<std::string>& servers);  // replaces, by the same rules
  std::vector<std::string> Log() const;
  void ClearLog();
  bool LoadLog(const std::string& path);
  bool SaveLog(const std::string& path) const;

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

  // For tests: where the servers listen, the local port and the wait.
  void SetServerPort(uint16_t port) { serverPort_ = port; }
  void SetLocalPort(uint16_t port) { localPort_ = port; }
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

 private:
  // The query itself: false with the failure's message, true with the result text.
  bool Query(const std::string& server, std::string& message, std::string& result);

  ClockSetter& clock_;
  mutable std::mutex mutex_;
  std::vector<std::string> servers_;
  std::vector<std::string> log_;
  std::string lastError_;
  std::string lastResult_;
  uint16_t serverPort_ = 123;
  uint16_t localPort_ = 1024;
  std::chrono::milliseconds timeout_{5000};
};

}  // namespace qzt
