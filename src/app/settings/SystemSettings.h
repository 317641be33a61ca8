#pragma once
// What the system settings dialog shows and what each of its controls does, without a
// desktop: one method per control, in the system's own terms (items, selected index, enabled
// state, label texts). Every change goes at once into the settings or the component that
// owns it; there is no Cancel. When the dialog closes the serial ports are reopened and the
// settings written (both INI files, the SNTP servers and the ENV record), so that a power cut
// after it brings none of the old settings back. Opening it changes nothing.
//
// Main thread only. Settings the 20 ms engine cycle reads are written under the engine lock.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppHost.h"
#include "app/DeviceBundle.h"
#include "app/RemoteDevices.h"
#include "engine/Engine.h"
#include "engine/timecode/TimecodeUnit.h"
#include "io/ArtnetThread.h"
#include "showdata/EnvironmentData.h"
#include "showdata/ShowData.h"
#include "ui/ChScreen.h"

namespace qzt {

// What the dialog works on; the application core owns all of it.
struct SystemSettingsParts {
  EnvironmentData& env;
  ShowData& data;
  Engine& engine;
  TimecodeUnit& timecode;
  Devices& devices;
  RemoteDevices& remote;
  ChScreen& screen;
  AppHost& host;              // the log (serial ports that failed)
  ScreenServices& services;   // questions and help, counted as modal
  TArtnetThread* artnet;      // null when the node was not started
  // Hands the contact input settings and the area to the engine's parts; called with the
  // engine lock held.
  std::function<void()> applyInputSettings;
  // The runner's last manual run, which the ENV record keeps; called with the engine lock held.
  std::function<LastRunParams()> lastManualRun;
};

// A Port-Address as its three lists show it.
struct PortAddressItems {
  int net = 0;       // 0 .. 127
  int subNet = 0;    // 0 .. 15
  int universe = 0;  // 0 .. 15
  bool operator==(const PortAddressItems&) const = default;
};

class SystemSettings {
 public:
  explicit SystemSettings(SystemSettingsParts parts);

  // Each time the dialog is shown: the lists that follow the devices are filled again; the
  // first serial port is selected and shown, nothing is stored.
  void Show();
  // The dialog closes: the server list is taken, the serial ports are reopened and the
  // settings are written; a file that could not be written is named in the log.
  void Close();
  void Help();

  // ---------------------------------------------------------------- 全般
  int TimeCodeItem() const;
  // Reading and generation are released, then initialised again with the new type.
  void SetTimeCodeItem(int item);
  std::vector<std::string> AreaItems() const;
  int AreaItem() const;
  std::string AreaLabel() const;  // " (lon/lat)" of the selected area
  void SetAreaItem(int item);
  int TimeUnitItem() const;
  void SetTimeUnitItem(int item);
  int ContactModeItem() const;
  void SetContactModeItem(int item);
  int InputWidthItem() const;
  void SetInputWidthItem(int item);
  bool AutoStart() const;
  void SetAutoStart(bool on);
  bool Buzzer() const;
  void SetBuzzer(bool on);
  bool AskClose() const;
  void SetAskClose(bool on);
  bool HoldBySpace() const;
  void SetHoldBySpace(bool on);

  // The time unit of each item (0.1 s, 24, 25, 30 fps) and back.
  static int TimeUnitOfItem(int item);
  static int ItemOfTimeUnit(int timeUnit);

  // ---------------------------------------------------------------- DMX
  static PortAddressItems SplitPortAddress(int portAddress);
  static int JoinPortAddress(const PortAddressItems& items);
  PortAddressItems OutputPortAddress() const;
  PortAddressItems InputPortAddress() const;
  // The node's output (input) port 0 takes the new Port-Address at once.
  void SetOutputPortAddress(const PortAddressItems& items);
  void SetInputPortAddress(const PortAddressItems& items);
  std::string IpAddressText() const;
  // The OLA universes of QZT.INI [OLA]: "OLA: 出力 ユニバース 1 / 入力 ユニバース 2".
  std::string OlaUniversesText() const;
  // The 100 ms timer: true when the node list was read again.
  bool PollNodes();
  const std::vector<std::string>& NodeLines() const { return nodeLines_; }
  void ScanNodes();
  bool CanShowNode(int item) const;
  // The properties of the node behind a line of the list; empty when there is none.
  std::string NodeDetails(int item) const;

  // ---------------------------------------------------------------- その他のインターフェイス
  // The ports that exist, as "1" .. "8".
  std::vector<std::string> SerialPortItems() const;
  int SerialPortItem() const { return serialItem_; }
  // Shows the port's fields. Nothing is stored: a speed code without an item (shown as
  // "9600") stays as it is until the speed itself is chosen.
  void SetSerialPortItem(int item);
  int BaudItem() const;
  void SetBaudItem(int item);
  int ParityItem() const;
  void SetParityItem(int item);
  int StopItem() const;
  void SetStopItem(int item);
  bool SerialFieldsEnabled() const { return SelectedPort() > 0; }
  bool ParityAndStopEnabled() const;
  bool ClearRxData() const;
  void SetClearRxData(bool on);

  std::string OscPortText() const;
  // "適用": a port 0 .. 49151 becomes the listener's port; anything else changes nothing.
  bool ApplyOscPort(std::string_view text);

  const std::vector<std::string>& MidiOutItems() const { return midiOut_; }
  const std::vector<std::string>& MidiInItems() const { return midiIn_; }
  int MidiOutItem() const;
  int MidiInItem() const;
  void SetMidiOutItem(int item);
  void SetMidiInItem(int item);
  int MscIdItem() const;
  void SetMscIdItem(int item);

  // ---------------------------------------------------------------- 時刻合わせ
  const std::vector<std::string>& ServerLines() const { return servers_; }
  int ServerItem() const { return serverItem_; }
  void SetServerItem(int item);
  // Not empty, and the list has room: start-up reads ServerList1 .. ServerList10 only.
  bool CanAddServer(std::string_view text) const;
  void AddServer(std::string_view text);
  bool CanDeleteServer() const;
  void DeleteServer();
  bool CanMoveServerUp() const;
  void MoveServerUp();
  bool CanMoveServerDown() const;
  void MoveServerDown();
  bool UseSntp() const;
  void SetUseSntp(bool on);
  std::vector<std::string> LogLines() const;
  bool CanTestServer() const;
  // One query of the selected server; its line (result or error) is added to the log and
  // returned. Blocks while the server is asked.
  std::string TestServer();
  void ClearLog();

  // ---------------------------------------------------------------- 高度な設定
  bool ExChasePart() const;
  void SetExChasePart(bool on);
  bool CanExtendCues() const;
  void ExtendCues();
  bool CanReduceCues() const;
  void ReduceCues();
  int DisplayIntervalItem() const;
  void SetDisplayIntervalItem(int item);

 private:
  int SelectedPort() const;  // 1 .. 8, 0 without one
  void StoreServers();
  // INI files, SNTP servers and ENV record; the ENV record is copied under the engine lock
  // and written outside it.
  void WriteSettings();
  // The CUE file as it is with `maxCues` lines per program, copied under the lock and written
  // outside it; the capacity changes in memory only once the file is written.
  bool ChangeCueCapacity(int maxCues);
  void InputSettingsChanged();

  SystemSettingsParts p_;
  std::vector<int> serialPorts_;
  int serialItem_ = -1;
  std::vector<std::string> midiOut_;
  std::vector<std::string> midiIn_;
  std::vector<std::string> nodeLines_;
  std::vector<std::string> servers_;
  int serverItem_ = -1;
};

}  // namespace qzt
