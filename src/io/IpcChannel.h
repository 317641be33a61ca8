#pragma once
// The local command channel through which other programs on this computer send the running
// program a short text ("EXSIM3", "BLKOUT", "DEBUG_TIME ..."). It is a UNIX-domain socket in
// the program folder, readable and writable by the owner only; a connection from another
// user is refused even if the file permissions were loosened.
#include <functional>
#include <string>
#include <string_view>

namespace qzt {

// Where the channel of a program folder lives.
std::string IpcSocketPath(const std::string& programFolder);

class IpcServer {
 public:
  static constexpr std::size_t kMaxCommandBytes = 4096;

  IpcServer() = default;
  ~IpcServer();
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;

  // Binds the socket (a stale socket file left by a crashed run is replaced). False with
  // LastError() set when it cannot be made.
  bool Open(const std::string& socketPath);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }  // for poll() in a main loop
  const std::string& LastError() const { return error_; }

  // Serves every connection that is waiting, without blocking: each one delivers one text
  // to `onCommand`. Returns the number of texts delivered.
  int Serve(const std::function<void(std::string_view)>& onCommand);

 private:
  int fd_ = -1;
  std::string path_;
  std::string error_;
};

// Sends one text to the program whose channel is at `socketPath`. False when no program
// listens there or the text could not be delivered.
bool IpcSend(const std::string& socketPath, std::string_view text, std::string& error);

}  // namespace qzt
