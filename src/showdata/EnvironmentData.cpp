#include "showdata/EnvironmentData.h"

#include <utility>

#include "showdata/FileLists.h"
#include "showdata/ShowData.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

constexpr const char* kEditInfo = "EditInfo";
constexpr const char* kPalette = "Palette";
constexpr const char* kGradation = "Gradation";
constexpr const char* kCodeTypeKey = "CodeType";

std::string SntpKey(int n) { return "ServerList" + std::to_string(n); }

}  // namespace

std::string ProgramIniPath(const std::string& programFolder) {
  return WithTrailingSeparator(programFolder) + kProgramIniName;
}

std::string DataSetIniPath(const std::string& programFolder) {
  return WithTrailingSeparator(programFolder) + kDataSetIniName;
}

EnvironmentData::EnvironmentData(std::string programFolder, SettingsAccess access)
    : ProgramIni(ProgramIniPath(programFolder)),
      DataSetIni(DataSetIniPath(programFolder)),
      DataFolder(WithTrailingSeparator(std::move(programFolder))),
      access_(access) {
  // A data-set INI without [General] predates the split of the settings: it takes the
  // device settings the program INI held until then. Read-only, or when the data-set INI
  // cannot be written, the program INI is read in its place.
  if (!DataSetIni.SectionExists(kGeneral) && !IsReadOnly()) MigrateDeviceSettings();
  if (!DataSetIni.SectionExists(kGeneral)) devices_ = &ProgramIni;
  const IniFile& devices = *devices_;

  TitleBitmapPath = DataFolder + kTitleBitmapName;
  ReadProgramSettings();
  ReadDataSetGeneral(devices);
  TimeCodeType = devices.ReadInteger(kTimeCodeSection, kCodeTypeKey, 0);
  ReadEditAndPaletteSettings();

  BeepOn = true;
  SetEnvRecordDefaults(Env);
  RescanSoundList();
  RescanDmxHdrList();
}

void EnvironmentData::MigrateDeviceSettings() {
  const IniFile& from = ProgramIni;
  IniFile& to = DataSetIni;
  to.WriteInteger(kGeneral, "AreaNo", from.ReadInteger(kGeneral, "AreaNo", kDefaultAreaNo));
  to.WriteBool(kGeneral, "NotAskClose", from.ReadBool(kGeneral, "NotAskClose", false));
  to.WriteBool(kGeneral, "HoldBySpace", from.ReadBool(kGeneral, "HoldBySpace", false));
  to.WriteInteger(kGeneral, "RxUniverse",
                  from.ReadInteger(kGeneral, "RxUniverse", kDefaultRxUniverse));
  to.WriteInteger(kGeneral, "TxUniverse",
                  from.ReadInteger(kGeneral, "TxUniverse", kDefaultTxUniverse));
  to.WriteInteger(kGeneral, "MSC_ID_No", from.ReadInteger(kGeneral, "MSC_ID_No", 0));
  to.WriteBool(kGeneral, "UseSNTP", from.ReadBool(kGeneral, "UseSNTP", false));
  to.WriteInteger(kTimeCodeSection, kCodeTypeKey,
                  from.ReadInteger(kTimeCodeSection, kCodeTypeKey, 0));
  to.WriteBool(kComPortSection, kClearRxDataKey,
               from.ReadBool(kComPortSection, kClearRxDataKey, false));
  to.WriteInteger(kMidiPortSection, kOutDriverKey,
                  from.ReadInteger(kMidiPortSection, kOutDriverKey, 0));
  to.WriteInteger(kMidiPortSection, kInDriverKey,
                  from.ReadInteger(kMidiPortSection, kInDriverKey, 0));
  to.WriteInteger(kOscSection, kLocalPortKey,
                  from.ReadInteger(kOscSection, kLocalPortKey, kDefaultOscLocalPort));
  // Only the server names the program INI holds: a missing key stays missing, so that the
  // list is read with its default servers; an empty key is a server the operator removed.
  for (int n = 1; n <= kSntpServerKeys; ++n) {
    if (from.ValueExists(kSntpSection, SntpKey(n)))
      to.WriteString(kSntpSection, SntpKey(n), from.ReadString(kSntpSection, SntpKey(n), ""));
  }
}

void EnvironmentData::ReadProgramSettings() {
  Copyright = ProgramIni.ReadString(kGeneral, "Copyright", kDefaultCopyright);
  Editor = ProgramIni.ReadString(kGeneral, "Editor", kDefaultEditor);
  WallImage = ProgramIni.ReadString(kGeneral, "WallImage", DataFolder + kWallImageName);
  DispInterval = ProgramIni.ReadInteger(kGeneral, "DispInterval", kDefaultDispInterval);
  if (DispInterval < kMinDispInterval) DispInterval = kDefaultDispInterval;
  ExChasePart = ProgramIni.ReadBool(kGeneral, "ExChasePart", false);
}

void EnvironmentData::ReadDataSetGeneral(const IniFile& source) {
  AreaNo = source.ReadInteger(kGeneral, "AreaNo", kDefaultAreaNo);
  NotAskClose = source.ReadBool(kGeneral, "NotAskClose", false);
  HoldBySpace = source.ReadBool(kGeneral, "HoldBySpace", false);
  RxUniverse = source.ReadInteger(kGeneral, "RxUniverse", kDefaultRxUniverse);
  TxUniverse = source.ReadInteger(kGeneral, "TxUniverse", kDefaultTxUniverse);
  MSC_ID_No = source.ReadInteger(kGeneral, "MSC_ID_No", 0);
  UseSNTP = source.ReadBool(kGeneral, "UseSNTP", false);
}

void EnvironmentData::ReadEditAndPaletteSettings() {
  TestStepTime = ProgramIni.ReadInteger(kEditInfo, "TestStepTime", kDefaultTestStepTime);
  TestXfdTime = ProgramIni.ReadInteger(kEditInfo, "TestXfdTime", 0);

  PaletteImageFile = ProgramIni.ReadString(kPalette, "ImgFile", DataFolder + kPaletteImageName);
  PaletteImagePath = PaletteImageFile;
  PaletteImageFound = MakeAbsoluteFileName(PaletteImagePath);
  DispSize = ProgramIni.ReadInteger(kPalette, "DispSize", kDefaultDispSize);
  if (DispSize < kMinDispSize) DispSize = kMinDispSize;
  PaletteRepN = ProgramIni.ReadInteger(kPalette, "PaletteRepN", 1);
  PaletteSel0 = ProgramIni.ReadInteger(kPalette, "PaletteSel0", 0);
  PaletteSel1 = ProgramIni.ReadInteger(kPalette, "PaletteSel1", kChannels - 1);
  BitMode = ProgramIni.ReadInteger(kPalette, "BitMode", 0);
  Interval = ProgramIni.ReadInteger(kPalette, "Interval", 3);

  GradationSel0 = ProgramIni.ReadInteger(kGradation, "GradationSel0", 0);
  GradationSel1 = ProgramIni.ReadInteger(kGradation, "GradationSel1", kChannels - 1);
  GradationMode = ProgramIni.ReadInteger(kGradation, "GradationMode", 2);
}

EnvSaveInput EnvironmentData::EnvSaveInputFor(const LastRunParams& lastManualRun) {
  EnvSaveInput input;
  input.TopLine = lastManualRun.TopLine;
  input.EndLine = lastManualRun.EndLine;
  input.RunMode = lastManualRun.RunMode;
  input.AreaNo = AreaNo;
  Env.LastRun.Program = lastManualRun.Program;
  return input;
}

bool EnvironmentData::SaveAllSettings(const LastRunParams& lastManualRun) {
  if (IsReadOnly()) return false;
  bool ok = SaveEnv(DataFolder, Env, EnvSaveInputFor(lastManualRun));
  return SaveIniSettings() && ok;
}

bool EnvironmentData::SaveIniSettings() {
  if (IsReadOnly()) return false;
  IniFile& p = ProgramIni;
  bool ok = p.WriteString(kGeneral, "Copyright", Copyright);
  ok = p.WriteString(kGeneral, "Editor", Editor) && ok;
  ok = p.WriteString(kGeneral, "WallImage", WallImage) && ok;
  ok = p.WriteInteger(kGeneral, "DispInterval", DispInterval) && ok;
  ok = p.WriteBool(kGeneral, "ExChasePart", ExChasePart) && ok;

  ok = WriteIntegerBoth(kGeneral, "AreaNo", AreaNo) && ok;
  ok = WriteBoolBoth(kGeneral, "NotAskClose", NotAskClose) && ok;
  ok = WriteBoolBoth(kGeneral, "HoldBySpace", HoldBySpace) && ok;
  ok = WriteIntegerBoth(kGeneral, "RxUniverse", RxUniverse) && ok;
  ok = WriteIntegerBoth(kGeneral, "TxUniverse", TxUniverse) && ok;
  ok = WriteIntegerBoth(kGeneral, "MSC_ID_No", MSC_ID_No) && ok;
  ok = WriteBoolBoth(kGeneral, "UseSNTP", UseSNTP) && ok;
  ok = WriteIntegerBoth(kTimeCodeSection, kCodeTypeKey, TimeCodeType) && ok;

  ok = p.WriteInteger(kEditInfo, "TestStepTime", TestStepTime) && ok;
  ok = p.WriteInteger(kEditInfo, "TestXfdTime", TestXfdTime) && ok;
  ok = p.WriteString(kPalette, "ImgFile", PaletteImageFile) && ok;
  ok = p.WriteInteger(kPalette, "DispSize", DispSize) && ok;
  ok = p.WriteInteger(kPalette, "PaletteRepN", PaletteRepN) && ok;
  ok = p.WriteInteger(kPalette, "PaletteSel0", PaletteSel0) && ok;
  ok = p.WriteInteger(kPalette, "PaletteSel1", PaletteSel1) && ok;
  ok = p.WriteInteger(kPalette, "BitMode", BitMode) && ok;
  ok = p.WriteInteger(kPalette, "Interval", Interval) && ok;
  ok = p.WriteInteger(kGradation, "GradationSel0", GradationSel0) && ok;
  ok = p.WriteInteger(kGradation, "GradationSel1", GradationSel1) && ok;
  ok = p.WriteInteger(kGradation, "GradationMode", GradationMode) && ok;
  return p.Flush() && ok;
}

void EnvironmentData::ReloadDataSetSettings() {
  const DataSetReloadHooks& h = ReloadHooks;
  devices_ = &DataSetIni;
  ReadDataSetGeneral(DataSetIni);
  if (h.SetArtNetPortAddresses) h.SetArtNetPortAddresses(RxUniverse, TxUniverse);
  if (h.ReleaseTimeCode) h.ReleaseTimeCode();
  TimeCodeType = DataSetIni.ReadInteger(kTimeCodeSection, kCodeTypeKey, 0);
  if (h.InitialiseTimeCode) h.InitialiseTimeCode(TimeCodeType);
  bool clearRxData = DataSetIni.ReadBool(kComPortSection, kClearRxDataKey, false);
  if (h.SetClearRxData) h.SetClearRxData(clearRxData);
  int localPort = DataSetIni.ReadInteger(kOscSection, kLocalPortKey, kDefaultOscLocalPort);
  if (h.SetOscDefaultPort) h.SetOscDefaultPort(localPort);
  int outDriver = DataSetIni.ReadInteger(kMidiPortSection, kOutDriverKey, 0);
  if (h.ReopenMidiOutput) h.ReopenMidiOutput(outDriver);
  int inDriver = DataSetIni.ReadInteger(kMidiPortSection, kInDriverKey, 0);
  if (h.ReopenMidiInput) h.ReopenMidiInput(inDriver);
  if (h.SetSntpServers) h.SetSntpServers(ReadSntpServerList());
}

bool EnvironmentData::WriteIntegerBoth(std::string_view section, std::string_view key, int value) {
  if (IsReadOnly()) return false;
  bool ok = DataSetIni.WriteInteger(section, key, value);
  return ProgramIni.WriteInteger(section, key, value) && ok;
}

bool EnvironmentData::WriteBoolBoth(std::string_view section, std::string_view key, bool value) {
  if (IsReadOnly()) return false;
  bool ok = DataSetIni.WriteBool(section, key, value);
  return ProgramIni.WriteBool(section, key, value) && ok;
}

bool EnvironmentData::WriteStringBoth(std::string_view section, std::string_view key,
                                      std::string_view value) {
  if (IsReadOnly()) return false;
  bool ok = DataSetIni.WriteString(section, key, value);
  return ProgramIni.WriteString(section, key, value) && ok;
}

std::vector<std::string> EnvironmentData::ReadSntpServerList() const {
  const IniFile& source = *devices_;
  std::vector<std::string> servers;
  for (int n = 1; n <= kSntpServerKeys; ++n) {
    const char* def = n <= 4 ? kDefaultSntpServers[n - 1] : "";
    std::string name = source.ReadString(kSntpSection, SntpKey(n), def);
    if (!name.empty()) servers.push_back(std::move(name));
  }
  return servers;
}

bool EnvironmentData::WriteSntpServerList(const std::vector<std::string>& servers) {
  if (IsReadOnly()) return false;
  bool ok = true;
  const int count = static_cast<int>(servers.size());
  for (int n = 1; n <= count; ++n) {
    ok = WriteStringBoth(kSntpSection, SntpKey(n), servers[static_cast<std::size_t>(n - 1)]) && ok;
  }
  for (int n = count + 1; n <= kSntpServerKeys; ++n) {
    bool stored = DataSetIni.ValueExists(kSntpSection, SntpKey(n)) ||
                  ProgramIni.ValueExists(kSntpSection, SntpKey(n)) || n <= 4;
    if (stored) ok = WriteStringBoth(kSntpSection, SntpKey(n), "") && ok;
  }
  return ok;
}

bool EnvironmentData::SaveDialogPlacement(std::string_view prefix,
                                          const DialogPlacement& placement) {
  if (IsReadOnly()) return false;
  return qzt::SaveDialogPlacement(ProgramIni, prefix, placement);
}

bool EnvironmentData::RestoreDialogPlacement(std::string_view prefix,
                                             DialogPlacement& placement) const {
  return qzt::RestoreDialogPlacement(ProgramIni, prefix, placement);
}

bool EnvironmentData::MakeAbsoluteFileName(std::string& fileName) const {
  if (fileName.empty()) return false;
  if (fileName.front() != '/') fileName = DataFolder + fileName;
  return FileExists(fileName);
}

void EnvironmentData::RescanSoundList() {
  SoundList = ScanFileList(DataFolder, kSoundFolder, {".WAV", ".MP3"}, !IsReadOnly());
}

void EnvironmentData::RescanDmxHdrList() {
  DmxHdrList = ScanFileList(DataFolder, kDmxHdrFolder, {".DAT"}, !IsReadOnly());
}

}  // namespace qzt
