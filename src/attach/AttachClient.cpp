/*
 * Connects a terminal to the running program's viewer socket and relays between the two until one
 * side ends it. RunAttach makes the connection, checks the terminal and sends the hello before it
 * switches the terminal to raw input. Its loop then paints the session's frame, waits on the
 * terminal, the socket and the signal descriptor, and feeds what arrived back into the session.
 * The session holds the screen state that server messages change and turns key events into
 * messages to send. Scoped objects put the terminal and the signal mask back on each way out.
 */
#include "attach/AttachClient.h"

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "attach/ScreenUpdates.h"
#include "attach/TerminalPainter.h"
#include "attach/Terminfo.h"
#include "attach/ViewerConnection.h"
#include "attach/ViewerSession.h"
#include "io/IpcChannel.h"

namespace qzt::attach {
namespace {

// How long a lone Esc waits for the rest of a key string.
constexpr int kEscapeDelayMs = 40;

// One write may take just part of the bytes, so each round continues at done. An interrupted call
// is repeated; another error, or a write of nothing, gives false with part of the text possibly
// out already.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "alice@booth pts/3": who is watching, for the keyboard line of the others.
std::string ViewerName() {
  std::string name;
  if (const passwd* pw = ::getpwuid(::getuid())) name = pw->pw_name;
  else name = "uid " + std::to_string(::getuid());
  // The zeroed array and the size less one keep the name terminated even when the host name is
  // cut.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) name += std::string("@") + host;
  if (const char* tty = ::ttyname(STDIN_FILENO)) {
    std::string t = tty;
    // "/dev/pts/3" becomes "pts/3"; a name without that prefix stays whole.
    if (t.rfind("/dev/", 0) == 0) t.erase(0, 5);
    name += " " + t;
  }
  return name;
}

void TerminalSize(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    // A failed query or a size of zero falls back to 80 by 24, so callers get positive numbers.
    columns = 80;
    rows = 24;
  }
}

// Raw input, the alternate screen; all of it undone on the way out.
class TerminalSession {
 public:
  TerminalSession() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    ::cfmakeraw(&raw);
    // A read returns as soon as one byte is there, with no timer of its own; the wait after Esc is
    // done by poll in RunAttach.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    // Set only once saved_ holds the real settings, so the destructor does not write back a blank
    // termios.
    active_ = true;
    WriteAll(STDOUT_FILENO, TerminalPainter::Enter());
  }
  ~TerminalSession() {
    if (!active_) return;
    WriteAll(STDOUT_FILENO, TerminalPainter::Leave());
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  bool Active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// Window size changes and the signals that end the viewer, read from a descriptor.
class Signals {
 public:
  Signals() {
    sigemptyset(&set_);
    // These signals must be blocked, or their default action would run instead of leaving them for
    // the descriptor. The destructor restores the mask found before.
    for (int s : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set_, s);
    ::sigprocmask(SIG_BLOCK, &set_, &old_);
    fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
  }
  ~Signals() {
    if (fd_ >= 0) ::close(fd_);
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;
  int Fd() const { return fd_; }
  // Takes one signal and returns its number, or 0 when no complete record could be read; the
  // caller ignores 0.
  int Read() {
    signalfd_siginfo info{};
    return ::read(fd_, &info, sizeof info) == sizeof info ? static_cast<int>(info.ssi_signo) : 0;
  }

 private:
  sigset_t set_{}, old_{};
  int fd_ = -1;
};

}  // namespace

int RunAttach(const std::string& programFolder, std::ostream& err) {
  const std::string path = IpcSocketPath(programFolder, "QZT.VIEW");
  ViewerConnection connection;
  if (!connection.Connect(path)) {
    err << "qzt: " << connection.Error() << std::endl;
    return kAttachFailed;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    err << "qzt: --attach needs a terminal on standard input and output" << std::endl;
    return kAttachFailed;
  }
  const TerminalType type = ReadTerminfo(STDOUT_FILENO);
  if (!connection.Send(seam::ViewerHello{seam::kProtocolVersion, ViewerName(), true})) {
    err << "qzt: " << connection.Error() << std::endl;
    return kAttachFailed;
  }

  // Built before the TerminalSession and so destroyed after it: a kill that arrives late cannot
  // end the process while the terminal is still raw.
  Signals signals;
  std::string reason;
  int code = kAttachDetached;
  {
    TerminalSession terminal;
    if (!terminal.Active()) {
      err << "qzt: cannot set up the terminal: " << std::strerror(errno) << std::endl;
      return kAttachFailed;
    }
    TerminalPainter painter(ChooseColorMode(std::getenv("COLORTERM"), type.rgb));
    KeyDecoder keys(type.keys);
    ViewerSession session;
    int columns = 0, rows = 0;
    TerminalSize(columns, rows);
    bool running = true;
    auto fail = [&](const std::string& why) {
      reason = why;
      code = kAttachFailed;
      running = false;
    };
    // Sends what each event produces, in order. A failed send or a detach ends the loop, and the
    // events after it are dropped.
    auto handle = [&](const std::vector<InputEvent>& events) {
      for (const InputEvent& e : events) {
        ViewerSession::Outcome outcome = session.Handle(e, columns, rows);
        for (const seam::ViewerMessage& m : outcome.send)
          if (!connection.Send(m)) return fail(connection.Error());
        if (outcome.detach) {
          running = false;
          return;
        }
      }
    };
    while (running) {
      std::string out = painter.Paint(session.Frame(columns, rows));
      // A terminal that takes no more output ends the viewer with code still at kAttachDetached.
      if (!WriteAll(STDOUT_FILENO, out)) break;
      pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {connection.Fd(), POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
      // The wait is limited only while the decoder holds an unfinished key string, so an idle
      // viewer sleeps until something happens.
      const int ready = ::poll(fds, 3, keys.Pending() ? kEscapeDelayMs : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        fail(std::strerror(errno));
        break;
      }
      // The delay ran out with no further bytes, so what the decoder holds is taken as it is: a
      // lone Esc becomes a key.
      if (ready == 0) handle(keys.Flush());
      if (fds[2].revents & POLLIN) {
        const int signal = signals.Read();
        if (signal == SIGWINCH) {
          TerminalSize(columns, rows);
          painter.Invalidate();
        } else if (signal != 0) {
          running = false;  // a hang-up or a kill: the viewer goes, the program stays
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        std::vector<seam::ServerMessage> messages;
        // Messages can arrive together with the end of the connection, so they are applied before
        // open is looked at.
        const bool open = connection.Receive(messages);
        for (const seam::ServerMessage& m : messages) {
          const UpdateEffect effect = ApplyServerMessage(session.screen, m);
          if (effect.refused) fail("the program speaks another version of the viewer protocol");
          if (effect.bell) WriteAll(STDOUT_FILENO, "\a");
          if (effect.captionChanged) WriteAll(STDOUT_FILENO, "\x1b]2;" + session.screen.caption + "\x07");
        }
        if (!open) fail(connection.Error());
      }
      if (fds[0].revents & POLLIN) {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) handle(keys.Feed(std::string_view(buffer, static_cast<std::size_t>(n))));
        else if (n == 0 || errno != EINTR) running = false;  // the terminal went away
      } else if (fds[0].revents & (POLLHUP | POLLERR)) {
        // Reached only when there is nothing to read; with data and a hang-up together the data is
        // read first.
        running = false;
      }
    }
  }
  // The terminal's scope has closed by now, so this line appears on the restored normal screen.
  if (code == kAttachFailed) err << "qzt: " << reason << std::endl;
  else err << "qzt: detached; the program runs on (" << programFolder << ")" << std::endl;
  return code;
}

}  // namespace qzt::attach
