/*
 * One background thread does all the reading: it polls the socket together with a stop event, cuts
 * the bytes into frames, decodes each one and passes it to Take, which stores it, paints the grid
 * and may answer a question. The test's thread sends through writeMutex_ and reads copies through
 * mutex_. Take holds mutex_ when it locks writeMutex_, so code holding writeMutex_ must not wait
 * for mutex_.
 */
#pragma once
// A remote viewer for tests: connects to the program's viewer socket, reads on a thread of
// its own, keeps every message and the grid the stream describes, and answers questions as
// the test tells it to.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/ChScreen.h"
#include "ui/remote/ScreenStream.h"
#include "ui/remote/SeamMessages.h"

namespace qzt {

// A connected UNIX socket, or -1.
inline int ConnectUnix(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The zeroed struct and the size minus one keep the path terminated; a longer path is cut.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false result instead of a SIGPIPE that would end the test process.
inline bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class SeamViewer {
 public:
  // What to do with a question: an answer, or nothing (the viewer then vanishes: it shuts
  // its socket, as a killed client would).
  using Answerer = std::function<std::optional<seam::DialogAnswer>(const seam::Dialog&)>;

  SeamViewer(const std::string& path, std::string name, bool wantsKeyboard)
      : fd_(ConnectUnix(path)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    if (fd_ < 0) return;
    Send(seam::ViewerHello{seam::kProtocolVersion, std::move(name), wantsKeyboard});
    // Started in the body, after every member is initialised, since Run uses fields declared below
    // thread_.
    thread_ = std::thread([this] { Run(); });
  }
  ~SeamViewer() {
    const std::uint64_t one = 1;
    // Wakes the reader out of its endless poll. The join must come before the closes, or the
    // thread could poll a descriptor number already reused.
    ssize_t ignored = ::write(stop_, &one, sizeof one);
    (void)ignored;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    ::close(stop_);
  }

  bool Connected() const { return fd_ >= 0; }
  void Send(const seam::ViewerMessage& message) {
    // Keeps frames from the test's thread and the reader's answers from mixing on the socket.
    std::lock_guard lock(writeMutex_);
    if (!gone_) WriteAll(fd_, seam::Encode(message));
  }
  void Key(int virtualKey, std::uint8_t modifiers = 0) {
    Send(seam::Key{static_cast<std::uint16_t>(virtualKey), modifiers});
  }
  // The answerer runs on the reader thread with mutex_ held, so it must not call this viewer's
  // getters or OnDialog: that would deadlock. For the same reason, a test must not call a getter
  // while holding a lock its answerer takes.
  void OnDialog(Answerer answerer) {
    std::lock_guard lock(mutex_);
    answerer_ = std::move(answerer);
  }

  // --- what arrived (thread-safe copies) ---
  std::vector<seam::ServerMessage> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  template <typename M>
  std::vector<M> All() {
    std::vector<M> out;
    for (const auto& m : Messages())
      if (const M* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
  // Each call takes a fresh snapshot, so two calls in a row can give different messages.
  template <typename M>
  std::optional<M> Last() {
    auto all = All<M>();
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  bool Ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  std::string Error() {
    std::lock_guard lock(mutex_);
    return error_;
  }
  // The text of `count` cells of the viewer's grid from (column, row), as Shift-JIS bytes.
  std::string Bytes(int column, int row, int count) {
    std::lock_guard lock(mutex_);
    std::string s;
    for (int c = column; c < column + count; ++c) s += static_cast<char>(grid_[row][c].ch);
    return s;
  }
  // True when every visible cell of the viewer's grid equals the screen's.
  bool Matches(const ChScreen& screen) {
    std::lock_guard lock(mutex_);
    for (int r = 0; r < screen.VisibleRows(); ++r)
      for (int c = 0; c < screen.VisibleColumns(); ++c) {
        const ChCell& s = screen.Cell(c, r);
        const Cell& v = grid_[r][c];
        // The grid holds colours as they were sent, so the screen's are converted before
        // comparing.
        if (v.ch != s.ch || v.fg != seam::SeamColor(s.fg) || v.bg != seam::SeamColor(s.bg) ||
            v.attr != s.attr)
          return false;
      }
    return true;
  }
  std::size_t BytesReceived() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  struct Cell {
    unsigned char ch = 0;
    std::uint32_t fg = 0, bg = 0, attr = 0;
  };

  void Run() {
    seam::FrameSplitter splitter(seam::kMaxServerMessage);
    char buffer[65536];
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      // The end of the stream and a read error both end the viewer with error_ left empty; only a
      // bad message fills it.
      if (n <= 0) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        return;
      }
      splitter.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
      std::string body;
      // One read can bring several frames or part of one; an unfinished tail waits in the splitter
      // for the next read.
      for (;;) {
        const auto status = splitter.Next(body);
        if (status == seam::FrameSplitter::Status::NeedMore) break;
        auto decoded = status == seam::FrameSplitter::Status::Message
                           ? seam::DecodeServerMessage(body)
                           : seam::Decoded<seam::ServerMessage>{std::nullopt, splitter.Error()};
        // Taken per message, so the test can look in between two of them.
        std::lock_guard lock(mutex_);
        received_ += body.size() + seam::kLengthPrefixSize;
        if (!decoded.message) {
          error_ = std::string(seam::DecodeErrorName(decoded.error));
          ended_ = true;
          return;
        }
        if (!Take(*decoded.message)) return;
      }
    }
  }

  // Under the lock. False when the viewer vanished.
  bool Take(const seam::ServerMessage& message) {
    // Stored before the answerer runs, so a question is on record even when the viewer vanishes
    // over it.
    messages_.push_back(message);
    // A run is one row in one style: 3 bytes at column 10 fill columns 10, 11 and 12.
    if (const auto* cells = std::get_if<seam::Cells>(&message))
      for (const seam::CellRun& run : cells->runs)
        for (std::size_t k = 0; k < run.bytes.size(); ++k)
          grid_[run.row][run.column + k] = {static_cast<unsigned char>(run.bytes[k]), run.fg,
                                            run.bg, run.attr};
    const auto* dialog = std::get_if<seam::Dialog>(&message);
    if (!dialog || !answerer_) return true;
    const std::optional<seam::DialogAnswer> answer = answerer_(*dialog);
    std::lock_guard lock(writeMutex_);
    if (answer) {
      WriteAll(fd_, seam::Encode(seam::ViewerMessage{*answer}));
      return true;
    }
    ::shutdown(fd_, SHUT_RDWR);
    // From here Send writes nothing; the descriptor itself stays open until the destructor.
    gone_ = true;
    ended_ = true;
    return false;
  }

  int fd_;
  int stop_;
  std::thread thread_;
  std::mutex writeMutex_;
  bool gone_ = false;  // under writeMutex_
  std::mutex mutex_;
  std::vector<seam::ServerMessage> messages_;
  Cell grid_[kGridRows][kGridColumns];
  Answerer answerer_;
  bool ended_ = false;
  std::string error_;
  std::size_t received_ = 0;
};

}  // namespace qzt
