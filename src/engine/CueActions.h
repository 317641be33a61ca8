#pragma once
// Performs cue lines: scenes and chases on the parts, contact outputs and inputs, MIDI and
// MIDI Machine Control, RS-232 players, projectors and switchers, sounds and DMX recordings;
// and the per-cycle services that finish what some cues start (contact pulses, V730 waits).
//
// Every member runs with the engine mutex held (the engine calls the CueActionPort members;
// other callers go through the engine's locked entry points), except SetExtendedInputs.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/Composition.h"
#include "engine/CueActionPort.h"
#include "engine/DeviceCommands.h"
#include "engine/Devices.h"
#include "engine/Requests.h"
#include "engine/SjisNameConverter.h"
#include "showdata/ShowData.h"

namespace qzt {

constexpr int kContactOutputs = 8;
constexpr int kContactInputs = 8;         // the single inputs that can be inhibited
constexpr int kContactInputNumbers = 128;  // input numbers in 128-input mode
constexpr int kPulseCycles = 24;           // a PULSE closes an output for 24 cycles
constexpr int kV730WaitCycles = 24;

// Contact output actions (cue type 50, time-table rows, event entries).
enum ContactOutputAction : uint8_t {
  ContactNone = 0,
  ContactOn = 1,
  ContactOff = 2,
  ContactPulse = 4,
};

class CueActions final : public CueActionPort {
 public:
  // programFolder: the folder that holds "DMXHDR/" (a missing trailing '/' is added).
  CueActions(ShowData& show, Composition& parts, EngineMailbox& mailbox, CueDevices devices,
             std::string programFolder);

  void FireCue(int program, int line) override;
  // Ends pulses and clears the output states, sends the stop text to every open player
  // port a cue has used, stops all sounds and a playing DMX recording.
  void BlackoutDevices() override;
  // The contact output service, then the serial wait service.
  void ServiceOutputs() override;

  // Applies one action per contact output 1..8 (ContactOutputAction); the next
  // ServiceOutputs writes them to the card.
  void PerformContactOutputs(const uint8_t actions[kContactOutputs]);

  // The ExtInputs setting: 128 input numbers instead of 8 single inputs. Any thread.
  void SetExtendedInputs(bool on) { extendedInputs_.store(on, std::memory_order_relaxed); }

  // Contact inputs 1..8 (0-based here) switched off by a contact enable cue.
  bool ContactInhibited(int input) const;
  void ClearContactInhibits();

  // True while an open serial port still waits after a V730 command.
  bool SerialBusy() const;

  // Bit 0 = output 1 ... bit 7 = output 8, as last set by cues (pulses included).
  uint8_t ContactOutputBits() const;

 private:
  void StartSceneCue(const uint8_t* p);
  void StartChaseCue(const uint8_t* p);
  void StopChaseCue(const uint8_t* p);
  void ContactEnable(const uint8_t* p);
  void ContactAction(const uint8_t* p);
  void SerialText(const uint8_t* p);
  void SerialBinary(const uint8_t* p);
  void PlayerCommand(int type, const uint8_t* p);
  void Midi(const uint8_t* p);
  void Mmc(int type, const uint8_t* p);
  void Projector(int type, const uint8_t* p);
  void V730(bool on, const uint8_t* p);
  void V730Port(bool on, int port);
  void Xvs1100(const uint8_t* p);
  void Sound(bool sync, const uint8_t* p);
  void DmxPlay(const uint8_t* p);
  void TriggerSeparator();

  bool SerialOpen(int port) const;  // port 0..7
  bool AnySerialOpen() const;
  void SerialWrite(int port, std::string_view bytes);
  void ServiceContacts();
  void ServiceSerialWaits();

  ShowData& show_;
  Composition& parts_;
  EngineMailbox& mailbox_;
  CueDevices devices_;
  std::atomic<bool> extendedInputs_{false};

  int32_t pulseTimer_[kContactOutputs] = {};
  int32_t outputState_[kContactOutputs] = {};
  int32_t contactInhibit_[kContactInputs] = {};
  int32_t playerMark_[kSerialPorts] = {};
  int32_t v730Timer_[kSerialPorts] = {-1, -1, -1, -1, -1, -1, -1, -1};
  MmcTemplates mmc_;

  SjisNameConverter names_;
  std::string dmxFolder_;   // program folder + "DMXHDR/"
  std::string dmxPath_;     // reserved once, so that building a path never allocates
};

}  // namespace qzt
