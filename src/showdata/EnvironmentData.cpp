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
  for (const char* key : {kOutNameKey, kInNameKey})
    if (from.ValueExists(kMidiPortSection, key))
      to.WriteString(kMidiPortSection, key, from.ReadString(kMidiPortSection, key, ""));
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

bool EnvironmentData::SaveAllSettings(const LastRunParams& lastManualRun,
                                      std::vector<std::string>* failedFiles) {
  if (IsReadOnly()) return false;
  bool ok = SaveEnv(DataFolder, Env, EnvSaveInputFor(lastManualRun));
  if (!ok && failedFiles) failedFiles->push_back(DataFilePath(DataFolder, DataFile::Env));
  return SaveIniSettings(failedFiles) && ok;
}

bool EnvironmentData::SaveIniSettings(std::vector<std::string>* failedFiles) {
  if (IsReadOnly()) return false;
  IniFile& p = ProgramIni;
  bool programOk = true, dataSetOk = true;
  auto program = [&](bool written) { programOk = written && programOk; };
  // Device settings go to both files, the data-set INI first.
  auto both = [&](std::string_view section, std::string_view key, const std::string& value) {
    dataSetOk = DataSetIni.WriteString(section, key, value) && dataSetOk;
    programOk = p.WriteString(section, key, value) && programOk;
  };
  auto flag = [](bool value) { return std::string(value ? "1" : "0"); };

  program(p.WriteString(kGeneral, "Copyright", Copyright));
  program(p.WriteString(kGeneral, "Editor", Editor));
  program(p.WriteString(kGeneral, "WallImage", WallImage));
  program(p.WriteInteger(kGeneral, "DispInterval", DispInterval));
  program(p.WriteBool(kGeneral, "ExChasePart", ExChasePart));

  both(kGeneral, "AreaNo", std::to_string(AreaNo));
  both(kGeneral, "NotAskClose", flag(NotAskClose));
  both(kGeneral, "HoldBySpace", flag(HoldBySpace));
  both(kGeneral, "RxUniverse", std::to_string(RxUniverse));
  both(kGeneral, "TxUniverse", std::to_string(TxUniverse));
  both(kGeneral, "MSC_ID_No", std::to_string(MSC_ID_No));
  both(kGeneral, "UseSNTP", flag(UseSNTP));
  both(kTimeCodeSection, kCodeTypeKey, std::to_string(TimeCodeType));

  program(p.WriteInteger(kEditInfo, "TestStepTime", TestStepTime));
  program(p.WriteInteger(kEditInfo, "TestXfdTime", TestXfdTime));
  program(p.WriteString(kPalette, "ImgFile", PaletteImageFile));
  program(p.WriteInteger(kPalette, "DispSize", DispSize));
  program(p.WriteInteger(kPalette, "PaletteRepN", PaletteRepN));
  program(p.WriteInteger(kPalette, "PaletteSel0", PaletteSel0));
  program(p.WriteInteger(kPalette, "PaletteSel1", PaletteSel1));
  program(p.WriteInteger(kPalette, "BitMode", BitMode));
  program(p.WriteInteger(kPalette, "Interval", Interval));
  program(p.WriteInteger(kGradation, "GradationSel0", GradationSel0));
  program(p.WriteInteger(kGradation, "GradationSel1", GradationSel1));
  program(p.WriteInteger(kGradation, "GradationMode", GradationMode));
  program(p.Flush());

  if (failedFiles) {
    if (!dataSetOk) failedFiles->push_back(DataSetIni.Path());
    if (!programOk) failedFiles->push_back(p.Path());
  }
  return programOk && dataSetOk;
}

bool EnvironmentData::InitialiseDataSet(ShowData& data, const LastRunParams& lastManualRun,
                                        std::string* failedFile) {
  std::vector<std::string> failedSettings;
  DataFile failed = DataFile::Env;
  bool ok = InitialiseAll(DataFolder, data, Env, EnvSaveInputFor(lastManualRun),
                          [&] { return SaveIniSettings(&failedSettings); }, &failed);
  if (!ok && failedFile) {
    // The settings are two files: name the one that failed.
    *failedFile = failed == DataFile::Ini && !failedSettings.empty()
                      ? failedSettings.front()
                      : DataFilePath(DataFolder, failed);
  }
  return ok;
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
