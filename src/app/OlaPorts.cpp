/*
 * Runs the optional olad output and input as two independent connections, where a direction that
 * is switched off is a null pointer the methods skip. The frame loop hands over levels and gets
 * merged input back, while the panel and the log lines are worked out from each connection's
 * status. Changes remembers the state it last reported for each direction.
 */
#include "app/OlaPorts.h"

#include <algorithm>

#include "util/IniFile.h"

namespace qzt {
namespace {

constexpr const char* kOutputDirection = "出力";
constexpr const char* kInputDirection = "入力";

unsigned ReadUniverse(const IniFile& ini, const char* key, unsigned def) {
  const int value = ini.ReadInteger(kOlaSection, key, static_cast<int>(def));
  // A negative number falls back to the default, because the cast would turn it into a huge
  // universe number.
  return value >= 0 ? static_cast<unsigned>(value) : def;
}

bool Settled(OlaState state) { return state == OlaState::Connected || state == OlaState::Failed; }

}  // namespace

OlaSettings OlaSettings::Read(const IniFile& ini) {
  OlaSettings s;
  s.Output = ini.ReadInteger(kOlaSection, "Output", 0) == 1;
  s.OutputUniverse = ReadUniverse(ini, "OutputUniverse", s.OutputUniverse);
  s.Input = ini.ReadInteger(kOlaSection, "Input", 0) == 1;
  s.InputUniverse = ReadUniverse(ini, "InputUniverse", s.InputUniverse);
  const int port = ini.ReadInteger(kOlaSection, "RpcPort", kOlaDefaultPort);
  // Checked before the cast, which would wrap 65536 to 0.
  s.Port = (port >= 1 && port <= 65535) ? static_cast<uint16_t>(port) : kOlaDefaultPort;
  return s;
}

OlaPorts::OlaPorts(const OlaSettings& settings) : settings_(settings) {
  if (settings_.Output)
    output_ = std::make_unique<OlaOutput>(outputLink_, settings_.Port, settings_.OutputUniverse);
  if (settings_.Input)
    input_ = std::make_unique<OlaInput>(inputLink_, settings_.Port, settings_.InputUniverse);
}

OlaPorts::~OlaPorts() { Terminate(); }

void OlaPorts::Start() {
  if (output_) output_->Start();
  if (input_) input_->Start();
}

void OlaPorts::Terminate() {
  if (output_) output_->Terminate();
  if (input_) input_->Terminate();
}

void OlaPorts::OfferFrame(const uint8_t* levels) {
  if (output_) output_->Offer(levels);
}

// `artnetIn` must hold merged_.size() levels and is left unchanged. With the input on, the result
// points into merged_, which the next call overwrites.
const uint8_t* OlaPorts::MergeInput(const uint8_t* artnetIn) {
  if (!input_) return artnetIn;
  std::copy_n(artnetIn, merged_.size(), merged_.begin());
  inputAlive_ = input_->MergeInto(merged_.data());
  return merged_.data();
}

// A direction that is off counts as fine, but one still connecting shows as Error, since only
// Connected passes.
OlaPanel OlaPorts::Panel() const {
  if (!output_ && !input_) return OlaPanel::Off;
  const bool outputOk = !output_ || output_->Status().state == OlaState::Connected;
  const bool inputOk = !input_ || input_->Status().state == OlaState::Connected;
  return outputOk && inputOk ? OlaPanel::Ok : OlaPanel::Error;
}

// Compares each status with the last one reported, skipping passing states. Failed, Connecting,
// Failed, Connected, each seen by a call, gives two lines: the first failure and the recovery.
std::vector<std::string> OlaPorts::Changes() {
  std::vector<std::string> lines;
  auto note = [&](const char* direction, unsigned universe, const OlaStatus& status,
                  OlaState& reported) {
    // A failure is told once, however often the retries fail; so is the recovery.
    if (!Settled(status.state) || status.state == reported) return;
    reported = status.state;
    lines.push_back(OlaChangeLine(direction, universe, status, settings_.Port));
  };
  if (output_) note(kOutputDirection, output_->Universe(), output_->Status(), reportedOutput_);
  if (input_) note(kInputDirection, input_->Universe(), input_->Status(), reportedInput_);
  return lines;
}

// Changes passes only Connected or Failed, so whatever is not Connected is worded as a failure.
std::string OlaChangeLine(const char* direction, unsigned universe, const OlaStatus& status,
                          uint16_t port) {
  std::string line = std::string("OLA ") + direction + " (ユニバース " + std::to_string(universe) + "): ";
  if (status.state == OlaState::Connected) return line + "olad に接続しました";
  line += "olad (ポート " + std::to_string(port) + ") に接続できません";
  if (!status.error.empty()) line += ": " + status.error;
  return line + " (5 秒ごとに再接続します)";
}

}  // namespace qzt
