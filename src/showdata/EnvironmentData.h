#pragma once
// The settings of the running system, gathered from three places: the program INI
// (installation: display, editor, dialogs, window), the data-set INI (devices and network;
// it travels with the data set) and the ENV record of the data set. Device settings are
// written to both INI files, so that the program INI always carries the latest values too.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "showdata/DataSetFiles.h"
#include "showdata/DialogPlacement.h"
#include "showdata/Records.h"
#include "util/IniFile.h"

namespace qzt {

inline constexpr const char* kProgramIniName = "QZT.INI";
inline constexpr const char* kDataSetIniName = "MRVQDAT.INI";
inline constexpr const char* kTitleBitmapName = "MRVTITL.BMP";
inline constexpr const char* kWallImageName = "MRVWALL.BMP";
inline constexpr const char* kPaletteImageName = "PALETTE.BMP";

std::string ProgramIniPath(const std::string& programFolder);  // folder + "QZT.INI"
std::string DataSetIniPath(const std::string& programFolder);  // folder + "MRVQDAT.INI"

// Defaults of the settings.
inline constexpr const char* kDefaultCopyright = "Copyright (C) Morvath/QZT";
// Reports are opened with the desktop's program for the file; started without a shell.
inline constexpr const char* kDefaultEditor = "xdg-open";
inline constexpr int kDefaultDispInterval = 60;
inline constexpr int kMinDispInterval = 50;
inline constexpr int kDefaultRxUniverse = 5;
inline constexpr int kDefaultTxUniverse = 0;
inline constexpr int kDefaultTestStepTime = 100;
inline constexpr int kDefaultDispSize = 320;
inline constexpr int kMinDispSize = 320;
inline constexpr int kDefaultOscLocalPort = 8000;
inline constexpr int kSntpServerKeys = 10;
inline constexpr const char* kDefaultSntpServers[4] = {
    "ntp.nict.jp", "ntp.jst.mfeed.ad.jp", "time.google.com", "pool.ntp.org"};

// Sections and keys that other parts of the system read or write themselves.
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kTimeCodeSection = "TimeCode";
inline constexpr const char* kComPortSection = "ComPort";
inline constexpr const char* kMidiPortSection = "MidiPort";
inline constexpr const char* kOscSection = "OSC";
inline constexpr const char* kSntpSection = "SNTP";
inline constexpr const char* kClearRxDataKey = "ClearRxData";
inline constexpr const char* kOutDriverKey = "OutDriver";
inline constexpr const char* kInDriverKey = "InDriver";
// The MIDI devices by name; a stored name of a device that is there wins over the index.
inline constexpr const char* kOutNameKey = "OutName";
inline constexpr const char* kInNameKey = "InName";
inline constexpr const char* kLocalPortKey = "LocalPort";

// Whether creating the settings may write: a tool that only looks at a data set opens it
// ReadOnly, and then no file or folder is created or changed.
enum class SettingsAccess { ReadWrite, ReadOnly };

// What reloading the data-set settings re-opens, in this order. Each hook is called when set.
struct DataSetReloadHooks {
  std::function<void(int rxUniverse, int txUniverse)> SetArtNetPortAddresses;
  std::function<void()> ReleaseTimeCode;                  // reader, then generator
  std::function<void(int timeCodeType)> InitialiseTimeCode;  // reader, then generator
  std::function<void(bool clearRxData)> SetClearRxData;
  std::function<void(int localPort)> SetOscDefaultPort;   // used when the listener next starts
  std::function<void(int outDriver)> ReopenMidiOutput;    // close, then open this device
  std::function<void(int inDriver)> ReopenMidiInput;
  std::function<void(const std::vector<std::string>& servers)> SetSntpServers;  // replaces
};

class EnvironmentData {
 public:
  // Reads both INI files of `programFolder` (a missing '/' is added), migrating the device
  // settings into a data-set INI that has no [General] yet, and builds the file lists.
  // The ENV record gets its defaults; the data-set load reads the ENV file afterwards.
  explicit EnvironmentData(std::string programFolder,
                           SettingsAccess access = SettingsAccess::ReadWrite);
  // One object per program folder: two would each write the same files.
  EnvironmentData(const EnvironmentData&) = delete;
  EnvironmentData& operator=(const EnvironmentData&) = delete;

  IniFile ProgramIni;
  IniFile DataSetIni;

  std::string DataFolder;       // the program folder, with '/': the data-set files are here
  std::string WallImage;        // [General] WallImage
  std::string TitleBitmapPath;  // DataFolder + "MRVTITL.BMP"
  std::string Copyright;
  std::string Editor;
  std::vector<std::string> SoundList;   // SOUND/*.WAV, *.MP3
  std::vector<std::string> DmxHdrList;  // DMXHDR/*.DAT

  bool BeepOn = true;
  bool NotAskClose = false;
  bool UseSNTP = false;
  bool HoldBySpace = false;
  bool ExChasePart = false;

  int DispInterval = kDefaultDispInterval;
  int RxUniverse = kDefaultRxUniverse;
  int TxUniverse = kDefaultTxUniverse;
  int AreaNo = kDefaultAreaNo;
  int MSC_ID_No = 0;
  int TestStepTime = kDefaultTestStepTime;
  int TestXfdTime = 0;
  int TimeCodeType = 0;  // [TimeCode] CodeType: 0 SMPTE (LTC), 1 MTC

  // The palette picture is loaded by the desktop shell; here are its name as stored, its
  // absolute name and whether that file exists.
  std::string PaletteImageFile;
  std::string PaletteImagePath;
  bool PaletteImageFound = false;
  int DispSize = kDefaultDispSize;
  int PaletteRepN = 1;
  int PaletteSel0 = 0;
  int PaletteSel1 = kChannels - 1;
  int BitMode = 0;
  int Interval = 3;
  int GradationSel0 = 0;
  int GradationSel1 = kChannels - 1;
  int GradationMode = 2;

  EnvRecord Env{};

  DataSetReloadHooks ReloadHooks;

  // 3 chase parts, or 5 with ExChasePart.
  int ChasePartCount() const { return ExChasePart ? 5 : 3; }
  bool IsReadOnly() const { return access_ == SettingsAccess::ReadOnly; }

  // The one rule for what the ENV record keeps of the cue runner, for every save of it (the
  // close, "initialise all" from the menu and at start-up): the last manual run, the one the
  // manual run screen offers next. Its program goes into LastRun here, its top cue, end cue
  // and mode through the returned save input (with AreaNo). The start parameters of a
  // time-table, remote or time-code run that may be current never reach the file: with the
  // last manual program they would make a run that never was.
  EnvSaveInput EnvSaveInputFor(const LastRunParams& lastManualRun);

  // The ENV record (LastRun from the last manual run, as above), then every INI key. False
  // when a file was not written; `failedFiles` (optional) receives the name of each.
  bool SaveAllSettings(const LastRunParams& lastManualRun,
                       std::vector<std::string>* failedFiles = nullptr);
  // Every INI key of a full save, then the program INI flushed; the ENV record not.
  bool SaveIniSettings(std::vector<std::string>* failedFiles = nullptr);

  // "データの初期化" of this data set: every table and the ENV record reset and saved, then
  // every setting (InitialiseAll). Tries every file; false when any could not be written,
  // `failedFile` (optional) naming the first.
  bool InitialiseDataSet(ShowData& data, const LastRunParams& lastManualRun,
                         std::string* failedFile = nullptr);

  // Re-reads the data-set INI after a data set was copied into the program folder and
  // applies it through ReloadHooks.
  void ReloadDataSetSettings();

  // One key to both INI files, the data-set INI first. False when either write failed.
  bool WriteIntegerBoth(std::string_view section, std::string_view key, int value);
  bool WriteBoolBoth(std::string_view section, std::string_view key, bool value);
  bool WriteStringBoth(std::string_view section, std::string_view key, std::string_view value);

  // [SNTP] ServerList1..10 of the data-set INI: missing keys 1..4 give the public servers,
  // 5..10 nothing; empty names (servers the operator removed) are left out.
  std::vector<std::string> ReadSntpServerList() const;
  // ServerList1..n to both files; the keys after n up to 10 are emptied, so that a removed
  // server does not come back at the next start.
  bool WriteSntpServerList(const std::vector<std::string>& servers);

  bool SaveDialogPlacement(std::string_view prefix, const DialogPlacement& placement);
  bool RestoreDialogPlacement(std::string_view prefix, DialogPlacement& placement) const;

  // A relative name gets the program folder in front. True when the file exists.
  bool MakeAbsoluteFileName(std::string& fileName) const;

  void RescanSoundList();
  void RescanDmxHdrList();

 private:
  void MigrateDeviceSettings();
  void ReadProgramSettings();
  void ReadDataSetGeneral(const IniFile& source);
  void ReadEditAndPaletteSettings();

  SettingsAccess access_;
  // Where the device settings are read: the data-set INI, or the program INI while the
  // migration into it could not be done (read-only, or the file cannot be written).
  const IniFile* devices_ = &DataSetIni;
};

}  // namespace qzt
