#pragma once
// The headless program's event loop, one pass at a time: the main tick when it is due, the
// command channel, the viewers' inbox and the signals, each served when its descriptor is
// ready, sleeping in poll() in between. While the program is at rest and no viewer watches,
// the tick comes once a second; what needs a tick sooner (an engine request, a queued step,
// a MIDI message) raises the program's wake signal and is ticked at once. RunHeadless runs
// it; so does a question that waits for a remote viewer's answer (nested), and tests drive
// it pass by pass.
#include <chrono>

namespace qzt {

class Application;
class HeadlessHost;
class IpcServer;
class ViewerHub;

class HeadlessLoop {
 public:
  HeadlessLoop(Application& app, HeadlessHost& host) : app_(app), host_(host) {}

  // Each is optional; a signal read from `signalFd` ends the loop.
  void WatchSignals(int signalFd) { signalFd_ = signalFd; }
  void ServeCommands(IpcServer* ipc) { ipc_ = ipc; }
  void ServeViewers(ViewerHub* hub) { hub_ = hub; }

  // Ticks when the tick is due, else waits for it or for something to serve, and serves it.
  // False once a signal asked the program to end (and from then on).
  bool Step();
  bool Stopped() const { return stopped_; }

 private:
  using Clock = std::chrono::steady_clock;
  // The time to the next tick after a tick: the host's interval, or longer at rest.
  Clock::duration TickSpacing() const;
  // Brings the next tick forward to at most `spacing` from now.
  void TickWithin(Clock::duration spacing);
  Application& app_;
  HeadlessHost& host_;
  int signalFd_ = -1;
  IpcServer* ipc_ = nullptr;
  ViewerHub* hub_ = nullptr;
  Clock::time_point nextTick_ = Clock::now();
  bool stopped_ = false;
};

}  // namespace qzt
