#include "app/RemoteDevices.h"

#include "app/RemoteEvent.h"
#include "engine/CueActions.h"
#include "io/ArtnetAddresses.h"
#include "io/midi/MidiWire.h"

namespace qzt {

RemoteDevices::RemoteDevices(EnvironmentData& env, AppHost& host, std::function<void()> wake)
    : env_(env),
      host_(host),
      midi_(MidiApiFromSetting(env.ProgramIni.ReadString(kMidiPortSection, kMidiApiKey, "auto"))) {
  queue_.SetWake(wake);
  midi_.SetInputWake(std::move(wake));
}

RemoteDevices::~RemoteDevices() { Close(); }

void RemoteDevices::Open(const RemoteTargets& targets) {
  targets_ = std::make_unique<RemoteTargets>(targets);
  ReopenMidiOutput(env_.DataSetIni.ReadInteger(kMidiPortSection, kOutDriverKey, 0));
  ReopenMidiInput(env_.DataSetIni.ReadInteger(kMidiPortSection, kInDriverKey, 0));

  oscPort_ = env_.DataSetIni.ReadInteger(kOscSection, kLocalPortKey, kDefaultOscLocalPort);
  oscSteps_ = std::make_unique<OscRunScreenSteps>(host_, targets.screens, targets.windows,
                                                  targets.engine, targets.runner);
  oscCommands_ = std::make_unique<OscCommands>(
      OscCommandTargets{targets.data, targets.engine, targets.runner, targets.mailbox, env_},
      queue_, *oscSteps_);
  osc_ = std::make_unique<OscListener>(
      [this](const uint8_t* bytes, std::size_t length) {
        return oscCommands_->OscServerUDPRead(bytes, length);
      },
      [this](const std::string& line) { queue_.Post([this, line] { host_.Report(line); }); });

  env_.ReloadHooks.SetOscDefaultPort = [this](int port) {
    oscPort_ = port;
    // Also when the last start failed (its port was taken): the new port may be free.
    if (oscWanted_) StartOscListener();
  };
  env_.ReloadHooks.ReopenMidiOutput = [this](int index) { ReopenMidiOutput(index); };
  env_.ReloadHooks.ReopenMidiInput = [this](int index) { ReopenMidiInput(index); };
}

void RemoteDevices::StartOscListener() {
  if (!osc_) return;
  oscWanted_ = true;
  OscListenerSettings settings;
  settings.Port = oscPort_;
  settings.BindAddress = env_.ProgramIni.ReadString(kOscSection, kOscBindAddressKey, "0.0.0.0");
  settings.Senders = env_.ProgramIni.ReadString(kOscSection, kOscSendersKey, "");
  if (osc_->Start(settings, ReadHostAddresses())) {
    host_.Report("OSC: listening on port " + std::to_string(osc_->BoundPort()));
  } else {
    host_.ShowMessage(osc_->LastError());
    host_.Report(osc_->LastError());
  }
}

void RemoteDevices::Close() {
  oscWanted_ = false;
  if (osc_) osc_->Stop();
  midi_.CloseMidiOut();
  midi_.CloseMidiIn();
}

// The stored device name, when that device is there, wins over the index.
void RemoteDevices::ReopenMidiOutput(int index) {
  midi_.CloseMidiOut();
  midi_.OpenMidiOut(index, env_.DataSetIni.ReadString(kMidiPortSection, kOutNameKey, ""));
  ShowOpenError();
}

void RemoteDevices::ReopenMidiInput(int index) {
  midi_.CloseMidiIn();
  midi_.OpenMidiIn(index, env_.DataSetIni.ReadString(kMidiPortSection, kInNameKey, ""));
  ShowOpenError();
}

// One line on the status bar and in the log per failed open; never a box.
void RemoteDevices::ShowOpenError() {
  const std::string error = midi_.TakeOpenError();
  if (error.empty()) return;
  host_.ShowMessage(error);
  host_.Report(error);
}

void RemoteDevices::Tick() {
  queue_.RunQueued();
  midi_.TakeInput(input_);
  for (const MidiInputMessage& m : input_)
    if (!m.bytes.empty() && m.bytes[0] == 0xF0) HandleSysEx(m.bytes);
}

void RemoteDevices::HandleSysEx(const std::vector<uint8_t>& bytes) {
  if (!targets_) return;
  const int maxEvent = env_.Env.ExtInputs != 0 ? kContactInputNumbers : kContactInputs;
  MscReading r = ReadMscGo(bytes.data(), bytes.size(), env_.MSC_ID_No, maxEvent);
  switch (r.kind) {
    case MscReading::Kind::NotForUs:
    case MscReading::Kind::OtherCommand:
      return;
    case MscReading::Kind::Error:
      host_.ShowMessage(r.Echo + " ERR:" + r.Error);
      return;
    case MscReading::Kind::Go:
      if (targets_->mailbox.AcceptInputs.load())
        TriggerExternalEvent(targets_->engine, targets_->data, targets_->mailbox, r.Event);
      else
        r.Echo += " (disable)";
      host_.ShowMessage(r.Echo);
      return;
  }
}

}  // namespace qzt
