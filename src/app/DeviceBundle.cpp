#include "app/DeviceBundle.h"

#include <cstring>

#include "io/SystemClockSetter.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

// A dry run reports what it would set and leaves the clock alone.
class DryRunClockSetter final : public ClockSetter {
 public:
  bool SetSystemTime(std::chrono::system_clock::time_point) override { return true; }
  std::string LastError() const override { return ""; }
};

class WorkerSntpAdjuster final : public SntpClockAdjuster {
 public:
  explicit WorkerSntpAdjuster(SntpAdjustWorker& worker) : worker_(worker) {}
  std::string AdjustClockFromServers() override {
    worker_.Start();  // one already running answers for this request too
    return "";
  }
  // In a dry run the text says itself that the clock was left.
  bool TakeFinishedResult(std::string& text) override { return worker_.TakeResult(text); }

 private:
  SntpAdjustWorker& worker_;
};

// QZT.INI [SNTP] MaxStepSeconds: a setting of this machine, not of the show; a missing or
// non-positive value keeps the default of one day.
int64_t MaxStepSecondsSetting(const IniFile& programIni) {
  const int seconds = programIni.ReadInteger(kSntpSection, kSntpMaxStepKey, 0);
  return seconds > 0 ? seconds : kDefaultSntpMaxStepSeconds;
}

class DmxRecorderAccess final : public RecorderAccess {
 public:
  explicit DmxRecorderAccess(DmxRecorder& r) : r_(r) {}
  bool Playing() const override { return r_.Playing(); }
  bool Recording() const override { return r_.Recording(); }
  bool WaitingForData() const override { return r_.WaitingForData(); }
  bool Saved() const override { return r_.Saved(); }
  bool FileOpen() const override { return r_.FileOpen(); }
  int32_t CurrentFrame() const override { return r_.CurrentFrame(); }
  int PeriodMs() const override { return r_.PeriodMs(); }
  std::string FileName() const override { return r_.FileName(); }
  void SetWaitingForData(bool waiting) override { r_.SetWaitingForData(waiting); }
  bool StartRecording(const std::string& path) override { return r_.StartRecording(path); }
  bool StartPlayback(const std::string& path) override { return r_.StartPlayback(path); }
  void CloseRecorder() override { r_.CloseRecorder(); }
  bool CheckFile(const std::string& path, RecorderFileInfo& info) const override {
    DmxHdrHeader h;
    if (!DmxRecorder::CheckDmxHdrFile(path, &h, nullptr)) return false;
    info.FrameSize = h.FrameSize;
    info.Frames = DmxHdrFramesInFile(h, FileSize(path).value_or(0));
    return true;
  }
  void CopyMonitorFrame(uint8_t out[512]) const override { r_.CopyMonitorFrame(out); }

 private:
  DmxRecorder& r_;
};

}  // namespace

CueDevices Devices::ForCues() {
  CueDevices cue;
  cue.Serial = &Serial;
  cue.Contacts = &Contacts;
  cue.Recorder = &Recorder;
  return cue;
}

std::unique_ptr<Devices> MakeDevices(const EnvironmentData& env, bool dryRunClock) {
  auto devices = std::make_unique<Devices>();
  if (dryRunClock)
    devices->SntpClock = std::make_unique<DryRunClockSetter>();
  else
    devices->SntpClock = std::make_unique<SystemClockSetter>();
  devices->Sntp = std::make_unique<SntpClient>(*devices->SntpClock);
  devices->Sntp->SetDryRun(dryRunClock);
  devices->Sntp->SetMaxStepSeconds(MaxStepSecondsSetting(env.ProgramIni));
  devices->Sntp->SetServers(env.ReadSntpServerList());
  if (FileExists(env.DataFolder + kSntpLogFileName))
    devices->Sntp->LoadLog(env.DataFolder + kSntpLogFileName);
  devices->Sntp->SetLogFile(env.DataFolder + kSntpLogFileName);
  devices->RecorderView = std::make_unique<DmxRecorderAccess>(devices->Recorder);
  devices->SntpWorker = std::make_unique<SntpAdjustWorker>(*devices->Sntp);
  devices->SntpAdjuster = std::make_unique<WorkerSntpAdjuster>(*devices->SntpWorker);
  // Settings that exist but cannot be read may have named other devices: no port then
  // guesses one (a cue would reach whatever is wired to the default device).
  const bool unreadable = env.ProgramIni.Problem().IsUnreadable();
  for (int port = 1; port <= kSerialPorts; ++port) {
    devices->Serial.SetDevicePath(
        port, unreadable ? std::string()
                         : env.ProgramIni.ReadString(kComPortSection,
                                                     kSerialDeviceKeyPrefix + std::to_string(port),
                                                     DefaultSerialDevicePath(port)));
  }
  ContactCardSettings& c = devices->ContactSettings;
  const IniFile& ini = env.ProgramIni;
  c.Card = ini.ReadString(kContactSection, "Card", c.Card);
  c.GpioChip = ini.ReadString(kContactSection, "GpioChip", c.GpioChip);
  c.GpioInputs = ParseLineList(ini.ReadString(kContactSection, "GpioInputs", "0,1,2,3,4,5,6,7"));
  c.GpioOutputs =
      ParseLineList(ini.ReadString(kContactSection, "GpioOutputs", "8,9,10,11,12,13,14,15"));
  c.GpioActiveLow = ini.ReadBool(kContactSection, "GpioActiveLow", c.GpioActiveLow);
  c.GpioBias = ini.ReadString(kContactSection, "GpioBias", c.GpioBias);
  c.ProgramFolder = env.DataFolder;
  return devices;
}

bool SaveSntpSettings(Devices& devices, EnvironmentData& env) {
  devices.SntpWorker->Join();
  bool ok = env.WriteSntpServerList(devices.Sntp->Servers());
  return devices.Sntp->SaveLog(env.DataFolder + kSntpLogFileName) && ok;
}

std::vector<std::string> ReopenSerialPorts(Devices& devices, const EnvRecord& env) {
  // The record is packed: its arrays are copied out before use.
  int16_t a[kSerialPorts], b[kSerialPorts];
  std::memcpy(a, reinterpret_cast<const char*>(&env) + offsetof(EnvRecord, ComParamA), sizeof a);
  std::memcpy(b, reinterpret_cast<const char*>(&env) + offsetof(EnvRecord, ComParamB), sizeof b);
  devices.Serial.ReopenSerialPorts(a, b);
  return devices.Serial.TakeNewFailures();
}

}  // namespace qzt
