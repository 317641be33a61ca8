// The engine cycle with the venue's devices wired: all idle (no serial port open, no contact
// card, recorder idle), and with a serial device that reads slowly while every cycle sends
// it a command. A blocked device must not delay the frame: the write queues or drops, it
// never waits.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/ContactScan.h"
#include "engine/CueActions.h"
#include "engine/Engine.h"
#include "engine/EngineClock.h"
#include "io/contact/ContactCardDevice.h"
#include "io/recorder/DmxRecorder.h"
#include "io/serial/SerialPortSet.h"
#include "showdata/ShowData.h"

namespace {

using namespace qzt;

class ContactStep final : public ContactScanner {
 public:
  explicit ContactStep(ContactScan& scan) : scan_(scan) {}
  void ScanContacts(const EngineCycle&) override { scan_.Scan(false); }

 private:
  ContactScan& scan_;
};

struct Rig {
  Rig() : data(std::make_unique<ShowData>()), engine(*data, mailbox, clock, 3) {
    CueDevices devices;
    devices.Serial = &serial;
    devices.Contacts = &card;
    devices.Recorder = &recorder;
    actions = std::make_unique<CueActions>(*data, engine.Parts(), mailbox, devices, "/tmp/");
    scan = std::make_unique<ContactScan>(data->Events, mailbox, &card, nullptr);
    step = std::make_unique<ContactStep>(*scan);
    EngineStepSet steps;
    steps.Contacts = step.get();
    engine.SetSteps(steps);
    engine.SetCueActions(actions.get());
    engine.SetRecorder(&recorder);
    mailbox.AcceptInputs = true;
  }

  std::unique_ptr<ShowData> data;
  EngineMailbox mailbox;
  SystemEngineClock clock;
  Engine engine;
  SerialPortSet serial;
  ContactCardDevice card;
  DmxRecorder recorder;
  std::unique_ptr<CueActions> actions;
  std::unique_ptr<ContactScan> scan;
  std::unique_ptr<ContactStep> step;
};

void BM_EngineCycleDevicesIdle(benchmark::State& state) {
  Rig rig;
  uint8_t out[kChannels];
  for (auto _ : state) {
    rig.engine.EngineFrame(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_EngineCycleDevicesIdle);

// Each cycle fires a 15-byte serial cue at 115200 baud to a device that reads 64 bytes
// every 10 ms: far less than is sent, so the terminal's buffer and then the queue fill.
void BM_EngineCycleSerialDeviceStalled(benchmark::State& state) {
  Rig rig;
  int master = -1, slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  ::close(slave);
  rig.serial.SetDevicePath(1, name);
  int16_t a[kSerialPorts] = {16, -1, -1, -1, -1, -1, -1, -1};
  int16_t b[kSerialPorts] = {3, 3, 3, 3, 3, 3, 3, 3};
  rig.serial.ReopenSerialPorts(a, b);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    uint8_t buffer[64];
    while (!stop.load()) {
      (void)!::read(master, buffer, sizeof buffer);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  CueLine& cue = rig.data->Cues.Lines[0][0];
  cue.Type = CueTypeSerialBinary;
  cue.Param[0] = 0;
  cue.Param[1] = 15;
  for (int i = 0; i < 15; ++i) cue.Param[2 + i] = static_cast<uint8_t>('A' + i);
  uint8_t out[kChannels];
  for (auto _ : state) {
    rig.engine.FireCue(0, 0);
    rig.engine.EngineFrame(out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["queued"] = static_cast<double>(rig.serial.QueuedBytes(1));
  state.counters["dropped"] = static_cast<double>(rig.serial.DroppedBytes(1));
  stop.store(true);
  rig.serial.CloseSerialPorts();
  reader.join();
  ::close(master);
}
BENCHMARK(BM_EngineCycleSerialDeviceStalled);

}  // namespace

BENCHMARK_MAIN();
