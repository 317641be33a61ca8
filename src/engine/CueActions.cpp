/*
 * Carries out single cue lines and keeps what outlasts them. FireCue copies a line, picks a
 * handler by its type and passes it the raw parameter bytes; the handler starts a lighting part,
 * queues a contact event or talks to a device. Contact levels, pulse timers, switch waits and
 * player marks stay here as state between calls. ServiceOutputs has to run once per engine cycle
 * to count the timers down and write the contact outputs to the card, and BlackoutDevices resets
 * contacts, players, sound and DMX playback together. Serial ports count from 0 here and from 1 in
 * the device layer.
 */
#include "engine/CueActions.h"

#include <utility>

#include "engine/ContactScan.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

// Field widths inside the 17 parameter bytes.
constexpr std::size_t kSerialTextWidth = kCueParamWidth - 1;    // P1..P16
// P0 is the port and P1 the byte count, which leaves 15 of the 17 bytes for data.
constexpr std::size_t kSerialBytesMax = kCueParamWidth - 2;     // P2..P16
constexpr std::size_t kDmxNameWidth = kCueParamWidth - 1;       // P0..P15, P16 = repeat
constexpr int kDmxRepeatIndex = 16;
constexpr uint8_t kEveryOpenPort = 0xFF;
// The longest case is 17 one-byte katakana at three UTF-8 bytes each, 51 bytes, so 96 leaves room.
constexpr std::size_t kNameCapacity = 96;  // UTF-8 of at most 17 Shift-JIS bytes

// An empty program folder stays relative: it never turns into the root folder.
std::string DmxFolderOf(std::string programFolder) {
  if (!programFolder.empty()) programFolder = WithTrailingSeparator(std::move(programFolder));
  return programFolder + "DMXHDR/";
}

// The view borrows the bytes, so the buffer must outlive its use.
std::string_view AsText(const uint8_t* bytes, std::size_t n) {
  return std::string_view(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

CueActions::CueActions(ShowData& show, Composition& parts, EngineMailbox& mailbox,
                       CueDevices devices, std::string programFolder)
    : show_(show),
      parts_(parts),
      mailbox_(mailbox),
      devices_(devices),
      dmxFolder_(DmxFolderOf(std::move(programFolder))) {
  // DmxPlay rebuilds the path in this string; reserving folder plus longest name here lets it do
  // so without allocating inside the engine cycle.
  dmxPath_.reserve(dmxFolder_.size() + kNameCapacity);
}

void CueActions::FireCue(int program, int line) {
  if (program < 0 || program >= kCueLineArrays || line < 0 || line >= kCueLinesMax) return;
  // A copy: the editor may rewrite the line while its action runs.
  const CueLine cue = show_.Cues.Lines[program][line];
  // Points into the local copy, so whatever receives a pointer from a handler must be done with
  // the bytes when the call returns.
  const uint8_t* p = cue.Param;
  switch (cue.Type) {
    case CueTypeTriggerSeparator: TriggerSeparator(); break;
    case CueTypeScene: StartSceneCue(p); break;
    case CueTypeChase: StartChaseCue(p); break;
    case CueTypeChaseFade: StopChaseCue(p); break;
    case CueTypeContactOut: PerformContactOutputs(p); break;
    case CueTypeContactEnable: ContactEnable(p); break;
    case CueTypeContactAction: ContactAction(p); break;
    case CueTypeSerialText: SerialText(p); break;
    case CueTypeSerialBinary: SerialBinary(p); break;
    case CueTypePlayerStop:
    case CueTypePlayerPlay:
    case CueTypePlayerSearch: PlayerCommand(cue.Type, p); break;
    case CueTypeMidi: Midi(p); break;
    case CueTypeMmcStop:
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate:
    case CueTypeMmcPlay: Mmc(cue.Type, p); break;
    case CueTypeProjectorOn:
    case CueTypeProjectorOff: Projector(cue.Type, p); break;
    case CueTypeV730On: V730(true, p); break;
    case CueTypeV730Off: V730(false, p); break;
    case CueTypeXvs1100: Xvs1100(p); break;
    case CueTypeSound: Sound(false, p); break;
    case CueTypeSyncSound: Sound(true, p); break;
    case CueTypeDmxPlay: DmxPlay(p); break;
    default: break;  // empty, blank, comment and unknown types do nothing
  }
}

// --- lighting ---

void CueActions::StartSceneCue(const uint8_t* p) {
  // P0 is the part, P1..P4 the fade ticks, P5 the curve and P6..P11 three scene slots. The slots
  // are read as signed because Composition takes a negative slot as no scene.
  parts_.StartScene(static_cast<PartLetter>(p[0]), ParamI16(p + 6), ParamI16(p + 8),
                    ParamI16(p + 10), static_cast<int32_t>(ParamU32(p + 1)),
                    static_cast<CurveCode>(p[5]));
}

// P0..P5 describe the fade of the whole part and P6..P7 the chase; step time, crossfade time, step
// curve and mode flags follow in P8..P13. The two step times are unsigned and reach 65535 ticks. A
// chase number of -1 in the line acts as a stop.
void CueActions::StartChaseCue(const uint8_t* p) {
  parts_.StartChase(static_cast<PartLetter>(p[0]), ParamI16(p + 6),
                    static_cast<int32_t>(ParamU32(p + 1)), static_cast<CurveCode>(p[5]),
                    ParamU16(p + 8), ParamU16(p + 10), static_cast<CurveCode>(p[12]), p[13]);
}

void CueActions::StopChaseCue(const uint8_t* p) {
  // The stop form of a chase start: the part (when in use) fades out and is freed.
  parts_.StartChase(static_cast<PartLetter>(p[0]), -1, static_cast<int32_t>(ParamU32(p + 1)),
                    static_cast<CurveCode>(p[5]), 0, 0, 'N', 0);
}

// --- contacts ---

void CueActions::PerformContactOutputs(const uint8_t actions[kContactOutputs]) {
  // Changes the stored state; the card sees it at the next ServiceContacts, so several cues fired
  // before that are merged into one write. An action byte outside the three cases leaves its
  // output as it was.
  for (int i = 0; i < kContactOutputs; ++i) {
    switch (actions[i]) {
      case ContactOn: outputState_[i] = 1; break;
      case ContactOff: outputState_[i] = 0; break;
      case ContactPulse:
        outputState_[i] = 1;
        // A second pulse restarts the count. With a count of 3 the output is written closed in two
        // service passes and open in the third.
        pulseTimer_[i] = kPulseCycles;
        break;
      default: break;
    }
  }
}

// A byte other than 1 or 2 leaves the inhibit of that input unchanged, so one cue can switch some
// inputs and spare the rest.
void CueActions::ContactEnable(const uint8_t* p) {
  constexpr uint8_t kInhibit = 1, kAccept = 2;
  for (int i = 0; i < kContactInputs; ++i) {
    if (p[i] == kInhibit) contactInhibit_[i] = 1;
    if (p[i] == kAccept) contactInhibit_[i] = 0;
  }
}

// P0..P1 hold a 0-based input number, so 0 addresses event entry 2. Numbers beyond the current
// input mode are ignored, and the first kContactInputs obey the same inhibits as real contacts.
void CueActions::ContactAction(const uint8_t* p) {
  const int n = ParamI16(p);
  const bool numbers = extendedInputs_.load(std::memory_order_relaxed);
  const int limit = numbers ? kContactInputNumbers : kContactInputs;
  if (n < 0 || n >= limit) return;
  if (n < kContactInputs && contactInhibit_[n] != 0) return;
  // Exactly as if contact input n had closed: the main thread performs the entry. While the
  // mailbox holds another request the entry waits, triggered, for the contact scan's post.
  show_.Events.Entries[n + kEventInputOffset].State = kEventTriggered;
  TryPostRequest(mailbox_, RequestContactEvent);
}

// ContactScan asks this before it triggers an input. Out-of-range numbers count as not inhibited.
bool CueActions::ContactInhibited(int input) const {
  return input >= 0 && input < kContactInputs && contactInhibit_[input] != 0;
}

void CueActions::ClearContactInhibits() {
  for (int32_t& inhibit : contactInhibit_) inhibit = 0;
}

// Output 0 is bit 0: outputs 0 and 2 on give 5. The result is one byte, so kContactOutputs must
// not exceed 8.
uint8_t CueActions::ContactOutputBits() const {
  uint8_t bits = 0;
  for (int i = 0; i < kContactOutputs; ++i) {
    if (outputState_[i] != 0) bits = static_cast<uint8_t>(bits | (1u << i));
  }
  return bits;
}

// --- serial equipment ---

bool CueActions::SerialOpen(int port) const {
  // Also covers a missing serial layer and a port byte out of range, so a handler that has passed
  // this check may use devices_.Serial and index the per-port arrays directly.
  return devices_.Serial != nullptr && port >= 0 && port < kSerialPorts &&
         devices_.Serial->IsOpen(port + 1);
}

bool CueActions::AnySerialOpen() const {
  for (int port = 0; port < kSerialPorts; ++port) {
    if (SerialOpen(port)) return true;
  }
  return false;
}

// Does not test devices_.Serial; the caller must have done so.
void CueActions::SerialWrite(int port, std::string_view bytes) {
  devices_.Serial->Write(port + 1, reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size());
}

void CueActions::SerialText(const uint8_t* p) {
  const int port = p[0];
  if (!SerialOpen(port)) return;
  uint8_t text[kSerialTextWidth + 1];
  std::size_t n = BuildSerialText(p + 1, kSerialTextWidth, text);
  if (n == 0) {
    // An empty text still sends something: a single zero byte.
    devices_.Serial->WriteByte(port + 1, 0x00);
  } else {
    SerialWrite(port, AsText(text, n));
  }
}

void CueActions::SerialBinary(const uint8_t* p) {
  const int port = p[0];
  // A count beyond the parameter bytes is cut to what the cue line holds.
  std::size_t count = p[1] < kSerialBytesMax ? p[1] : kSerialBytesMax;
  if (count == 0 || !SerialOpen(port)) return;
  devices_.Serial->Write(port + 1, p + 2, count);
}

void CueActions::PlayerCommand(int type, const uint8_t* p) {
  const int port = p[0];
  if (!SerialOpen(port)) return;
  if (type == CueTypePlayerStop) {
    SerialWrite(port, kPlayerStopText);
  } else if (type == CueTypePlayerPlay) {
    SerialWrite(port, kPlayerPlayText);
  } else {
    char text[kPlayerSearchCapacity];
    std::size_t n = FormatPlayerSearch(ParamU32(p + 1), text);
    SerialWrite(port, std::string_view(text, n));
  }
  // Marks the port for BlackoutDevices, which sends a stop to marked ports. A stop cue sets the
  // mark too.
  playerMark_[port] = 1;
}

void CueActions::Projector(int type, const uint8_t* p) {
  const int port = p[0];
  // Handed to the port layer whether or not the port is open; it drops what it cannot send.
  if (devices_.Serial == nullptr || port >= kSerialPorts) return;
  SerialWrite(port, type == CueTypeProjectorOn ? kProjectorOnText : kProjectorOffText);
}

void CueActions::V730(bool on, const uint8_t* p) {
  if (!AnySerialOpen()) return;
  // Must be tested before the byte is used as a port number, since SerialOpen would reject 255 as
  // out of range.
  if (p[0] == kEveryOpenPort) {
    for (int port = 0; port < kSerialPorts; ++port) V730Port(on, port);
  } else {
    V730Port(on, p[0]);
  }
}

void CueActions::V730Port(bool on, int port) {
  if (!SerialOpen(port)) return;
  // The switch toggles its power: act only when it is in the other state.
  const bool powered = (devices_.Serial->ModemStatus(port + 1) & kModemStatusPower) != 0;
  if (powered == on) return;
  devices_.Serial->SetControlLines(port + 1, kControlLinesV730);
  // While this runs SerialBusy reports true; ServiceSerialWaits takes one off per cycle.
  v730Timer_[port] = kV730WaitCycles;
}

void CueActions::Xvs1100(const uint8_t* p) {
  const int port = p[0];
  if (!SerialOpen(port)) return;
  uint8_t command[kXvs1100Length];
  BuildXvs1100(p + 1, p + 4, command);
  devices_.Serial->Write(port + 1, command, kXvs1100Length);
}

// A wait on a closed port does not count as busy. It is not counted down either, so it goes on
// when the port opens again.
bool CueActions::SerialBusy() const {
  for (int port = 0; port < kSerialPorts; ++port) {
    if (v730Timer_[port] > 0 && SerialOpen(port)) return true;
  }
  return false;
}

// --- MIDI ---

void CueActions::Midi(const uint8_t* p) {
  // A zero in P0 means there is no message to send.
  if (p[0] == 0 || devices_.Midi == nullptr || !devices_.Midi->IsOpen()) return;
  devices_.Midi->SendShort(MidiStatus(p[0], p[1]), p[2], p[3]);
}

void CueActions::Mmc(int type, const uint8_t* p) {
  std::size_t length = 0;
  // A null result means there is nothing to send for this type and these parameters.
  const uint8_t* bytes = mmc_.Patch(type, p, length);
  if (bytes == nullptr || devices_.Midi == nullptr || !devices_.Midi->IsOpen()) return;
  devices_.Midi->SendSysEx(bytes, length);
}

// --- sound and recordings ---

void CueActions::Sound(bool sync, const uint8_t* p) {
  if (devices_.Sound == nullptr) return;
  // Sound cues are dropped, not delayed, while the runner generates time code.
  if (devices_.Runner != nullptr && devices_.Runner->GeneratingTimecode()) return;
  std::string_view name = FieldText(p, kCueParamWidth);
  if (name.empty()) return;
  char utf8[kNameCapacity];
  std::string_view converted = names_.Convert(name, utf8, sizeof utf8);
  if (converted.empty()) return;
  char alias[SoundRequests::kAliasCapacity];
  // The alias lives on this stack frame, so the sound requests must copy it before they return.
  std::size_t n = SoundAliasOf(converted, alias, sizeof alias);
  if (sync) {
    devices_.Sound->RequestPlaySync(std::string_view(alias, n));
  } else {
    devices_.Sound->RequestPlay(std::string_view(alias, n));
  }
}

void CueActions::DmxPlay(const uint8_t* p) {
  std::string_view name = FieldText(p, kDmxNameWidth);
  if (name.empty()) return;
  if (devices_.Recorder == nullptr || !devices_.Recorder->Exists()) return;
  char utf8[kNameCapacity];
  std::string_view converted = names_.Convert(name, utf8, sizeof utf8);
  // A recording is always a file of the DMXHDR folder, whatever the cue line holds.
  if (!IsPlainFileName(converted)) return;
  dmxPath_.assign(dmxFolder_);
  dmxPath_.append(converted);
  // Set before the start so that playback begins with the repeat count of this cue.
  devices_.Recorder->SetRepeatCount(p[kDmxRepeatIndex]);
  devices_.Recorder->StartPlayback(dmxPath_);
}

void CueActions::TriggerSeparator() {
  if (devices_.Runner == nullptr) return;
  // The runner decides whether the separator takes effect; sound is paused only when it answers
  // true.
  if (devices_.Runner->OnTriggerSeparator() && devices_.Sound != nullptr) {
    devices_.Sound->RequestPause();
  }
}

// --- blackout and per-cycle services ---

void CueActions::BlackoutDevices() {
  // The timers are cleared with the levels so that no old pulse counts on. The card goes dark at
  // the next ServiceContacts.
  for (int i = 0; i < kContactOutputs; ++i) {
    pulseTimer_[i] = 0;
    outputState_[i] = 0;
  }
  for (int port = 0; port < kSerialPorts; ++port) {
    if (playerMark_[port] != 0 && SerialOpen(port)) {
      SerialWrite(port, kPlayerStopText);
      // Cleared only once the stop was sent: a player on a closed port keeps its mark and gets its
      // stop from a later blackout with the port open.
      playerMark_[port] = 0;
    }
  }
  if (devices_.Sound != nullptr) devices_.Sound->RequestStopAll();
  // Also after a play has ended: its last frame stays on the output until this clears it.
  if (devices_.Recorder != nullptr && devices_.Recorder->Exists()) {
    devices_.Recorder->StopPlayback();
  }
}

void CueActions::ServiceOutputs() {
  ServiceContacts();
  ServiceSerialWaits();
}

void CueActions::ServiceContacts() {
  for (int i = 0; i < kContactOutputs; ++i) {
    // Zero means no pulse is running; testing it first keeps the timer from going below zero.
    // Pulses run out even without a card.
    if (pulseTimer_[i] != 0 && --pulseTimer_[i] == 0) outputState_[i] = 0;
  }
  if (devices_.Contacts != nullptr && devices_.Contacts->Present()) {
    // Written in each cycle, changed or not, after the timers, so an expired pulse opens in the
    // same pass.
    devices_.Contacts->WriteOutputs(ContactOutputBits());
  }
}

void CueActions::ServiceSerialWaits() {
  for (int port = 0; port < kSerialPorts; ++port) {
    if (v730Timer_[port] > 0 && SerialOpen(port)) --v730Timer_[port];
  }
}

}  // namespace qzt
