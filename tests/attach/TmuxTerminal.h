#pragma once
// A private tmux server as the terminal of the tests: programs run in its sessions, keys are
// typed with send-keys and the screen is read with capture-pane. Every session keeps its pane
// after its program ends, so what it printed last can be read. The server is ended by its process id.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "io/ArtnetTestNetwork.h"

namespace qzt::attach {

class TmuxTerminal {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TmuxTerminal(std::string socketPath) : socket_(std::move(socketPath)) {}
  ~TmuxTerminal() {
    const std::string pid = Output({"display-message", "-p", "#{pid}"});
    Run({"kill-server"});
    if (const int p = std::atoi(pid.c_str()); p > 0) {
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (::kill(p, 0) == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::kill(p, 0) == 0) ::kill(p, SIGKILL);
    }
  }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // A session `name` of columns x rows running `command`, with 24-bit colour announced
  // unless `colorTerm` says otherwise.
  bool Start(const std::string& name, const std::vector<std::string>& command, int columns = 140, int rows = 70,
             const std::string& colorTerm = "truecolor") {
    // The server starts with the first session and ends with the last, so the options go
    // with each: tmux-256color tells programs what tmux understands, dead panes stay.
    std::vector<std::string> args = {"start-server", ";", "set-option", "-g", "default-terminal", "tmux-256color", ";",
                                     "set-option", "-g", "remain-on-exit", "on", ";",
                                     "new-session", "-d", "-s", name, "-x", std::to_string(columns), "-y",
                                     std::to_string(rows), "-e", "COLORTERM=" + colorTerm, "-e", "LANG=C.UTF-8", "--"};
    // The exit code goes to a file: tmux's own pane status comes late or, on a loaded
    // machine, not at all.
    args.insert(args.end(), {"sh", "-c", "\"$@\"; echo $? > \"" + ExitFile(name) + "\"", "sh"});
    args.insert(args.end(), command.begin(), command.end());
    return Run(args) == 0;
  }

  // Keys by tmux's names ("F1", "S-F1", "C-]", "Enter", "Up") or, literally, text.
  bool Keys(const std::string& name, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name};
    args.insert(args.end(), keys.begin(), keys.end());
    return Run(args) == 0;
  }
  bool Type(const std::string& name, const std::string& text) { return Run({"send-keys", "-t", name, "-l", text}) == 0; }

  bool Resize(const std::string& name, int columns, int rows) {
    return Run({"resize-window", "-t", name, "-x", std::to_string(columns), "-y", std::to_string(rows)}) == 0;
  }

  // The pane's text; with `escapes` its colours as SGR sequences.
  std::string Screen(const std::string& name, bool escapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", name};
    if (escapes) args.push_back("-e");
    return Output(args);
  }
  // The pane's text with what scrolled out of it.
  std::string History(const std::string& name) { return Output({"capture-pane", "-p", "-S", "-", "-t", name}); }

  // Waits until the pane shows `text` (true), or `timeout` passed (false; the last screen
  // in `seen`).
  bool WaitFor(const std::string& name, const std::string& text, std::string& seen,
               std::chrono::milliseconds timeout = std::chrono::seconds(20), bool escapes = false) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      seen = Screen(name, escapes);
      if (seen.find(text) != std::string::npos) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  bool WaitForGone(const std::string& name, const std::string& text, std::string& seen,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      seen = Screen(name);
      if (seen.find(text) == std::string::npos) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Waits until the pane's cursor is shown (a line input is open) or hidden.
  bool WaitForCursor(const std::string& name, bool shown, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      if (Output({"display-message", "-p", "-t", name, "#{cursor_flag}"}) == (shown ? "1\n" : "0\n")) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The exit code of the pane's program once it ended, -1 while it runs (up to `timeout`).
  int ExitCode(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      std::ifstream in(ExitFile(name));
      int code = -1;
      if (in >> code) return code;
      if (Clock::now() >= end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

 private:
  std::string ExitFile(const std::string& name) const { return socket_ + "." + name + ".exit"; }
  std::vector<std::string> Command(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  int Run(const std::vector<std::string>& args) {
    ChildProgram tmux(Command(args));
    return tmux.WaitOrKill(std::chrono::seconds(20));
  }
  std::string Output(const std::vector<std::string>& args) {
    ChildProgram tmux(Command(args));
    std::string all, line;
    while (tmux.ReadLine(line, std::chrono::seconds(20))) all += line + "\n";
    tmux.WaitOrKill(std::chrono::seconds(20));
    return all;
  }

  std::string socket_;
};

}  // namespace qzt::attach
