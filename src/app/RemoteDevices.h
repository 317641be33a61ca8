#pragma once
// The devices around the light that the application core owns, built in one place: the MIDI
// output and input, the OSC listener with its commands, and the queue through which their
// threads reach the main thread. The core creates it before the cue actions (which send MIDI),
// opens it once the screens exist, starts the listener when the main window is up, feeds it
// every tick and closes it with the main window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppHost.h"
#include "app/MainThreadQueue.h"
#include "app/osc/OscCommands.h"
#include "app/osc/OscRunScreenSteps.h"
#include "engine/timecode/MtcQuarterFrameSink.h"
#include "io/midi/MidiDevices.h"
#include "io/osc/OscListener.h"

namespace qzt {

// QZT.INI settings of these devices.
inline constexpr const char* kMidiApiKey = "Api";             // [MidiPort]: alsa, jack or auto
inline constexpr const char* kOscBindAddressKey = "BindAddress";  // [OSC]
inline constexpr const char* kOscSendersKey = "Senders";          // [OSC]

struct RemoteTargets {
  ShowData& data;
  Engine& engine;
  CueRunner& runner;
  EngineMailbox& mailbox;
  ShowRunScreens& screens;
  ChWindowManager& windows;
};

class RemoteDevices {
 public:
  // `wake` tells the main loop that a step was queued or a message arrived for Tick.
  RemoteDevices(EnvironmentData& env, AppHost& host, std::function<void()> wake);
  ~RemoteDevices();
  RemoteDevices(const RemoteDevices&) = delete;
  RemoteDevices& operator=(const RemoteDevices&) = delete;

  // For the cue actions and the time code generator; open or not, always there.
  MidiDevices& Midi() { return midi_; }

  // Opens the MIDI output, then the input, from the data set's settings, and prepares the
  // remote commands.
  void Open(const RemoteTargets& targets);
  void StartOscListener();
  // Main tick: the steps the listener queued, then the show control that arrived at the MIDI
  // input.
  void Tick();
  void Close();

  // Where received MIDI time code goes, as it arrives (on the MIDI input thread, not at the
  // tick). Never called with the engine mutex held.
  void SetMtcSink(MtcQuarterFrameSink* sink) { midi_.SetQuarterFrameSink(sink); }

  OscListener* Osc() { return osc_.get(); }
  // The port the listener takes when it next starts (the settings dialog shows it).
  int OscPort() const { return oscPort_; }

 private:
  void ReopenMidiOutput(int index);
  void ReopenMidiInput(int index);
  void ShowOpenError();
  void HandleSysEx(const std::vector<uint8_t>& bytes);

  EnvironmentData& env_;
  AppHost& host_;
  MidiDevices midi_;
  MainThreadQueue queue_;
  std::unique_ptr<OscRunScreenSteps> oscSteps_;
  std::unique_ptr<OscCommands> oscCommands_;
  std::unique_ptr<OscListener> osc_;
  std::unique_ptr<RemoteTargets> targets_;
  int oscPort_ = kDefaultOscLocalPort;
  bool oscWanted_ = false;  // between the start of the listener and the close
  std::vector<MidiInputMessage> input_;
};

}  // namespace qzt
